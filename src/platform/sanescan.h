#pragma once
// Scanners and cameras through SANE. Every SANE call runs on one scanner thread of the process;
// a scan reads there in small steps, so another window's short request (listing devices,
// opening one) is served between two steps instead of waiting for the whole page.
//
//     TSaneScanner scanner;                       // one per window; one scan at a time
//     if (scanner.Open(device.name)) { scanner.SetOption("mode", "Gray"); scanner.Scan(); }
//     connect(&scanner, &TSaneScanner::scanFinished, ...);   // the picture, or why there is none
//
// A picture arrives only when the whole transfer succeeded; anything else leaves the caller's
// picture as it was.

#include "foundation/core/result.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>

namespace Sane {

struct TDevice {
    QString name;   // what sane_open takes, e.g. "test:0"
    QString vendor, model, type;
    // "vendor model (name)" for the device list.
    QString Label() const;
};

// One option of a device as the scan dialog shows it.
struct TOption {
    enum class Kind { Bool, Int, Fixed, String, Button, Group };
    int index = 0;
    QString name, title;
    Kind kind = Kind::Int;
    int unit = 0;             // SANE_Unit
    bool active = true;
    bool settable = true;
    QStringList strings;      // a string list's choices
    QList<double> numbers;    // a word list's choices (Fixed as real numbers)
    bool range = false;
    double min = 0, max = 0, step = 0;
    QVariant value;           // the current value of a one-value option
};

enum class TOutcome { Done, Cancelled, Failed, Other };

inline const QString MsgCancelled = QStringLiteral("传输被中止。");
inline const QString MsgFailed = QStringLiteral("图像传输失败");
inline const QString MsgOther = QStringLiteral("其他未知错误。");

// What a SANE status means for the transfer: the user or device stopped it, the device failed to
// deliver the picture, or something the program does not expect.
TOutcome OutcomeOf(int saneStatus);
QString OutcomeText(TOutcome outcome);   // empty for Done

struct TScanResult {
    TOutcome outcome = TOutcome::Other;
    QImage image;      // only when Done
    int pages = 0;     // pages read (a document feeder may deliver several; the last is kept)
    QString detail;    // for the log: the status or the check that failed
    QString Message() const { return OutcomeText(outcome); }
};

// One frame's geometry as sane_get_parameters reports it.
struct TFrameInfo {
    int format = 0;          // SANE_Frame
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1;          // -1: not known before the end
    int depth = 8;
};

// Why a frame cannot be taken (an empty text when it can): a depth other than 1, 8 or 16, a
// format that is no picture, a line shorter than its pixels need, or a picture larger than
// `maxBytes`.
QString CheckFrame(const TFrameInfo& frame, qint64 maxBytes);

// Builds the picture from a page's frames: one GRAY or RGB frame, or a RED, a GREEN and a BLUE
// frame of one size. Data beyond the last whole line is dropped.
class TImageAssembler {
public:
    // False with `error` when the frame does not fit the ones before it.
    bool Add(const TFrameInfo& frame, const QByteArray& data, QString* error);
    bool Complete() const;
    // 8-bit grey or RGB, 16 bits when the frames had 16.
    QImage Image() const;

private:
    struct Plane {
        TFrameInfo info;
        QByteArray data;
        int lines = 0;
    };
    QList<Plane> m_planes;
};

// The largest picture a scan may deliver, in bytes of the device's data (all frames).
inline constexpr qint64 DefaultMaxScanBytes = qint64(512) * 1024 * 1024;

} // namespace Sane

Q_DECLARE_METATYPE(Sane::TScanResult)

class TSaneWorker;

class TSaneScanner : public QObject {
    Q_OBJECT
public:
    explicit TSaneScanner(QObject* parent = nullptr);
    ~TSaneScanner() override;

    // The devices SANE knows (local ones only when `localOnly`).
    Result<QList<Sane::TDevice>> Devices(bool localOnly = false);

    // Opens `device`, closing one opened before.
    Status Open(const QString& device);
    bool IsOpen() const { return m_open; }
    QList<Sane::TOption> Options();
    // Sets an option by name: a number for Int/Fixed, a text for String, a bool for Bool.
    Status SetOption(const QString& name, const QVariant& value);

    // Starts reading a picture; false (nothing started) while a scan runs or no device is open.
    bool Scan();
    bool Busy() const { return m_busy; }
    // Asks the device to stop; scanFinished follows with Cancelled unless the picture was done.
    void Cancel();
    // Stops a running scan (no scanFinished follows), waits for it and releases the device.
    void Close();

    void SetMaxImageBytes(qint64 bytes) { m_maxBytes = bytes; }

Q_SIGNALS:
    void scanFinished(const Sane::TScanResult& result);

private:
    TSaneWorker* m_worker = nullptr;
    bool m_open = false;
    bool m_busy = false;
    int m_generation = 0;   // of the scan running now; a result of an earlier one is dropped
    qint64 m_maxBytes = Sane::DefaultMaxScanBytes;
};
