// After a soak: loads the program's store from a data folder, clears the finished albums the
// way the downloads screen does (DownloadServiceImpl::clearFinished), and prints the store's
// size before and after, with the albums left.
// Usage: soak_clear DATA_DIR
#include "services/database/database_service_impl.h"
#include "services/download/download_service_impl.h"
#include "storage/local_store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: soak_clear DATA_DIR\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    auto store = std::make_shared<LocalStore>(folder);
    store->initialize();
    const qint64 before = QFileInfo(store->mainPath()).size();
    auto database = std::make_shared<DatabaseServiceImpl>(store, nullptr);
    DownloadServiceImpl downloads({database, nullptr, nullptr, nullptr, nullptr, {}});
    try {
        downloads.downloadQueue()->append(QCoro::waitFor(database->getHistory()));
        QCoro::waitFor(downloads.clearFinished());
        QCoro::waitFor(store->whenFlushed());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_clear: %s\n", e.what());
        return 1;
    }
    std::printf("%lld bytes (was %lld), %d albums left\n", QFileInfo(store->mainPath()).size(), before,
                int(downloads.downloadQueue()->albums().size()));
    return 0;
}
