// Writes the store in <folder> state after state until it is killed, saying on stdout each state
// that is on disk: store_writer_child <folder>
#include "storage/local_store.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

// A value long enough that a kill often lands inside its write, and that tells its state.
std::string stateText(int n)
{
    return std::to_string(n) + std::string(std::size_t(1) << 20, char('a' + n % 26));
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    LocalStore store(QString::fromLocal8Bit(argv[1]));
    store.initialize();
    int n = std::stoi(store.readText("state").value_or("0"));
    for (;;) {
        ++n;
        store.write(QStringLiteral("long"), QString::fromStdString(stateText(n)));
        store.write(QStringLiteral("state"), QString::number(n));
        if (!store.flushNow())
            return 1;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
