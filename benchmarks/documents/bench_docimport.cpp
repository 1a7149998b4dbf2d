// Imports RTF files full of drawings that are not shown here (WMF) into the template editor, as
// "从文件..导入" does, and prints for each: the reading alone, and the whole import until the box
// that names the left-out pictures is on the screen, with the box's size. A drawing-heavy
// document of 50,000 pictures (some 1 MB) should open within a second or two, and the box fit a
// 1024 x 768 screen.
//
//   build/benchmarks/documents/bench_docimport [runs]     (5 runs of each unless told)

#include "benchsupport.h"
#include "chinesedesktop.h"
#include "richdoceditor.h"
#include "rtfreader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>

namespace {

QByteArray Drawings(int count)
{
    return "{\\rtf1\\ansi \\u20449?\\u20989?\\par" + QByteArray("{\\pict\\wmetafile8 0100}").repeated(count) + "\\par}";
}

// The import until its box is shown; the box is closed as soon as it is up.
double ImportUntilTheBox(const QString& file, QSize& boxSize)
{
    RichDocEditor editor(RichDocEditor::Kind::Template);
    QElapsedTimer clock;
    double shownAt = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            shownAt = clock.nsecsElapsed() / 1e6;
            boxSize = box->frameGeometry().size();
            box->done(0);
        }
    });
    watch.start(0);
    clock.start();
    editor.ImportFile(file);
    return shownAt;
}

} // namespace

int main(int argc, char** argv)
{
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/pm-bench-docimport-XXXXXX.json"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && config.open()) {
        config.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1024,"height":768}]})");
        config.flush();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    }
    QApplication app(argc, argv);
    InstallChineseDesktop();
    // The offscreen platform says this of every window it shows.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (const int count : {300, 5000, 50000}) {
        const QString file = dir.filePath(QStringLiteral("drawings%1.rtf").arg(count));
        QFile out(file);
        const QByteArray rtf = Drawings(count);
        if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        out.close();
        BenchStats read, import;
        QSize box;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            QTextDocument doc;
            QList<Rtf::LeftOutPicture> leftOut;
            Rtf::ReadFile(file, doc, nullptr, &leftOut);
            read.add(clock.nsecsElapsed());
            const double shown = ImportUntilTheBox(file, box);
            if (shown < 0) {
                std::fprintf(stderr, "%d pictures: no box was shown\n", count);
                return 1;
            }
            import.ms.append(shown);
        }
        std::printf("%6d pictures, %8.1f KB\n", count, rtf.size() / 1024.0);
        read.print("  reading", 22);
        import.print("  import until the box", 22);
        std::printf("  box %d x %d\n", box.width(), box.height());
    }
    return 0;
}
