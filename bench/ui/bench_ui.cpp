// bench_ui ALBUMS: the real window on the offscreen platform with a download queue of ALBUMS
// albums of 12 tracks made in memory, the downloads page showing. Prints one line:
//   albums first_frame_ms peak_rss_mb ui_busy_percent update_percent delegates
// first_frame_ms: from the start of the window to its first frame with the list filled;
// ui_busy_percent: the UI thread's processor time over 5 s while five tracks report their
// bytes ten times a second each, as the engine does; update_percent: the same without the
// drawing of the frames; delegates: album rows made.
#include "app/my_app.h"
#include "app/services_bindings.h"
#include "base/config/app_config.h"
#include "base/service_registry.h"
#include "services/download/download_progress.h"
#include "services/download/download_service.h"
#include "storage/local_store.h"
#include "views/common/dialog_service.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

std::vector<std::shared_ptr<AlbumModel>> makeQueue(int albums)
{
    std::vector<std::shared_ptr<AlbumModel>> queue;
    queue.reserve(size_t(albums));
    for (int i = 0; i < albums; ++i) {
        auto a = std::make_shared<AlbumModel>();
        a->id = QStringLiteral("alb-%1").arg(i);
        a->title = QStringLiteral("Album %1").arg(i);
        a->artist = QStringLiteral("Artist %1").arg(i % 97);
        a->format = QStringLiteral("FLAC");
        a->size = QString::number(12 * 40 * 1024 * 1024);
        a->samplingRate = 96000;
        a->bitDepth = 24;
        a->currentState = ProductState::pending;
        for (int n = 1; n <= 12; ++n) {
            auto t = std::make_shared<TrackModel>();
            t->trackId = QStringLiteral("%1-%2").arg(i).arg(n);
            t->trackTitle = QStringLiteral("Track %1").arg(n);
            t->trackNumber = n;
            t->trackDisc = 1;
            t->size = QString::number(40 * 1024 * 1024);
            t->currentState = ProductState::pending;
            a->tracks.push_back(t);
        }
        a->trackCount = 12;
        queue.push_back(a);
    }
    return queue;
}

int countNamed(QQuickItem* root, const QString& prefix)
{
    int n = 0;
    for (auto* child : root->childItems())
        n += (child->objectName().startsWith(prefix) ? 1 : 0) + countNamed(child, prefix);
    return n;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int albums = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;

    QTemporaryDir data;
    appState().storeFolder = data.path();
    appConfig().updateUrl = QUrl(QStringLiteral("http://127.0.0.1:9/none.json")); // no update offer
    auto store = std::make_shared<LocalStore>(data.path());
    store->initialize();
    auto dialogs = std::make_shared<DialogService>(nullptr);
    auto& registry = ServiceRegistry::instance();
    ServicesBindings::dependencies(registry, store, dialogs);
    auto downloads = registry.find<DownloadService>();
    auto queue = makeQueue(albums);
    downloads->downloadQueue()->append(queue);
    downloads->refreshListCount();

    QElapsedTimer clock;
    clock.start();
    MyApp window(dialogs);
    if (!window.start())
        return 1;
    auto* quick = qobject_cast<QQuickWindow*>(window.engine().rootObjects().value(0));
    bool shown = false;
    QObject::connect(quick, &QQuickWindow::frameSwapped, [&] {
        if (!shown && (albums == 0 || countNamed(quick->contentItem(), QStringLiteral("downloadAlbum_")) > 0))
            shown = true;
    });
    while (!shown && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 firstFrame = clock.elapsed();

    // Five transfers of the first albums, reporting ten times a second.
    auto* progress = downloads->progress();
    qint64 done = 0;
    QTimer engine;
    engine.setInterval(100);
    QObject::connect(&engine, &QTimer::timeout, [&] {
        done += 400 * 1024;
        for (int i = 0; i < 5 && i < albums; ++i)
            progress->trackBytes(queue[size_t(i)], queue[size_t(i)]->tracks[0]->trackId, done,
                                 40 * 1024 * 1024);
    });
    // Settle, then measure.
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    if (qEnvironmentVariableIsEmpty("BENCH_UI_IDLE"))
        engine.start();
    settle.exec();
    // Drawing the frames is the platform's work (on the offscreen platform, software drawing
    // on this thread); it is measured apart, so what remains is the cost of the updates.
    double renderMs = 0, frameStart = 0;
    QObject::connect(
        quick, &QQuickWindow::beforeSynchronizing, quick, [&] { frameStart = threadCpuMs(); },
        Qt::DirectConnection);
    QObject::connect(
        quick, &QQuickWindow::frameSwapped, quick,
        [&] {
            if (frameStart > 0 && QThread::currentThread() == qApp->thread())
                renderMs += threadCpuMs() - frameStart;
            frameStart = 0;
        },
        Qt::DirectConnection);
    const double cpuStart = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    QEventLoop run;
    QTimer::singleShot(5000, &run, &QEventLoop::quit);
    run.exec();
    const double cpu = threadCpuMs() - cpuStart;
    const double busy = cpu / double(wall.elapsed()) * 100.0;
    const double updates = (cpu - renderMs) / double(wall.elapsed()) * 100.0;
    engine.stop();

    std::printf("%d %lld %.1f %.1f %.1f %d\n", albums, static_cast<long long>(firstFrame), peakRssMb(), busy,
                updates, countNamed(quick->contentItem(), QStringLiteral("downloadAlbum_")));
    return 0;
}
