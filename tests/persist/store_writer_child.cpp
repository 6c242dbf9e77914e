// Writes the store in <folder> state after state until it is killed, saying on stdout each state
// that is on disk, with the bytes its write wrote and the size of the file:
//   store_writer_child <folder> exchange|renames
#include "core/storage/local_store.h"
#include "parts_value.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    LocalStore::setExchangeInOneStep(std::strcmp(argv[2], "renames") != 0);
    LocalStore store(QString::fromLocal8Bit(argv[1]));
    store.initialize();
    if (store.failure())
        return 1;
    int n = std::stoi(store.readText("state").value_or("0"));
    KillTestStates states;
    for (;;) {
        ++n;
        store.writeValue("history", states.history(n));
        store.write(QStringLiteral("state"), QString::number(n));
        const qint64 before = store.bytesWritten();
        store.flushNow();
        std::printf("%d %lld %lld\n", n, static_cast<long long>(store.bytesWritten() - before),
                    static_cast<long long>(QFileInfo(store.mainPath()).size()));
        std::fflush(stdout);
    }
}
