/*
 * Two dialogs for picture acquisition. TfrmScanDevices lists the device labels with the first row
 * preselected; OK or a double-click stores the chosen device's name and accepts. TfrmScanDialog
 * reads the scanner's options once, in its constructor, and builds a combo box for each active,
 * settable mode, resolution or source option. Pressing scan writes each box's current data back
 * through SetOption, then starts the scan. The scanner's scanFinished signal comes back as
 * pictureScanned or scanFailed, and any way of closing the dialog passes through done, which
 * cancels a running scan.
 */
#include "scandialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

TfrmScanDevices::TfrmScanDevices(const QList<Sane::TDevice>& devices, QWidget* parent)
    : QDialog(parent), m_devices(devices)
{
    setWindowTitle(QStringLiteral("选择扫描设备"));
    auto* layout = new QVBoxLayout(this);
    lstDevices = new QListWidget(this);
    lstDevices->setObjectName(QStringLiteral("lstDevices"));
    for (const Sane::TDevice& d : devices)
        lstDevices->addItem(d.Label());
    // With no devices no row is current, so cmdOKClick returns without accepting and only "取消"
    // leaves the dialog.
    if (!devices.isEmpty())
        lstDevices->setCurrentRow(0);
    layout->addWidget(lstDevices);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    bar->addWidget(cmdOK);
    bar->addWidget(cmdCancel);
    layout->addLayout(bar);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmScanDevices::cmdOKClick);
    connect(lstDevices, &QListWidget::itemDoubleClicked, this, &TfrmScanDevices::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 260);
}

void TfrmScanDevices::cmdOKClick()
{
    const int row = lstDevices->currentRow();
    // List rows match m_devices one to one by index; currentRow is -1 when nothing is selected.
    if (row < 0 || row >= m_devices.size())
        return;
    m_chosen = m_devices.at(row).name;
    accept();
}

TfrmScanDialog::TfrmScanDialog(TSaneScanner* scanner, QWidget* parent) : QDialog(parent), m_scanner(scanner)
{
    setWindowTitle(QStringLiteral("扫描"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Inactive or fixed options get no box, so cmdScanClick never sets them.
    for (const Sane::TOption& o : scanner->Options()) {
        if (!o.active || !o.settable)
            continue;
        if (o.name == QLatin1String("mode"))
            addChoice(o, "cmbMode", QStringLiteral("模式"));
        else if (o.name == QLatin1String("resolution"))
            addChoice(o, "cmbResolution", QStringLiteral("分辨率(dpi)"));
        else if (o.name == QLatin1String("source"))
            addChoice(o, "cmbSource", QStringLiteral("来源"));
    }
    // Rows follow the scanner's option order, and each label travels on the box's pmLabel property
    // because m_choices holds only the name and the box.
    for (const auto& [name, box] : std::as_const(m_choices))
        form->addRow(box->property("pmLabel").toString(), box);
    layout->addLayout(form);
    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));
    layout->addWidget(lblState);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    cmdScan = new QPushButton(QStringLiteral("扫描"), this);
    cmdScan->setObjectName(QStringLiteral("cmdScan"));
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    bar->addWidget(cmdScan);
    bar->addWidget(cmdClose);
    layout->addLayout(bar);
    connect(cmdScan, &QPushButton::clicked, this, &TfrmScanDialog::cmdScanClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(scanner, &TSaneScanner::scanFinished, this, &TfrmScanDialog::scanFinished);
}

QComboBox* TfrmScanDialog::addChoice(const Sane::TOption& o, const char* name, const QString& label)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setProperty("pmLabel", label);
    auto addNumber = [&](double v) {
        box->addItem(QString::number(v), v);
        // Adding 1 to both sides lets qFuzzyCompare, which fails for a value of exactly 0, still
        // match 0. When several entries match, the last one becomes current.
        if (o.value.isValid() && qFuzzyCompare(v + 1, o.value.toDouble() + 1))
            box->setCurrentIndex(box->count() - 1);
    };
    if (!o.strings.isEmpty()) {
        for (const QString& s : o.strings)
            box->addItem(s, s);
        // A current value that is not among the choices makes indexOf return -1, so the first
        // entry is shown.
        box->setCurrentIndex(qMax(0, int(o.strings.indexOf(o.value.toString()))));
    } else if (!o.numbers.isEmpty()) {
        for (double v : o.numbers)
            addNumber(v);
    } else if (o.range) {
        // The usual resolutions inside the device's range, and the one it has now.
        QList<double> values;
        // Example: a range of 50 to 600 with current value 400 gives 75, 100, 150, 200, 300 and
        // 600, plus 400, sorted into 75 … 300, 400, 600.
        for (double v : {75.0, 100.0, 150.0, 200.0, 300.0, 600.0, 1200.0})
            if (v >= o.min && v <= o.max)
                values.append(v);
        if (o.value.isValid() && !values.contains(o.value.toDouble()))
            values.append(o.value.toDouble());
        std::sort(values.begin(), values.end());
        for (double v : values)
            addNumber(v);
    } else {
        // An option with neither a list nor a range cannot be offered, so it gets no box and is
        // left out of m_choices.
        delete box;
        return nullptr;
    }
    m_choices.append({o.name, box});
    return box;
}

void TfrmScanDialog::cmdScanClick()
{
    if (m_scanner->Busy())
        return;
    for (const auto& [name, box] : std::as_const(m_choices)) {
        // A refused option is only logged, and the scan still starts with whatever value the
        // device holds.
        const Status set = m_scanner->SetOption(name, box->currentData());
        if (!set.ok())
            qWarning() << "scan option not set:" << set.error();
    }
    // Scan refuses when no device is open or a scan already runs; the button then stays enabled
    // and the state label stays empty.
    if (!m_scanner->Scan())
        return;
    cmdScan->setEnabled(false);
    lblState->setText(QStringLiteral("正在扫描..."));
}

void TfrmScanDialog::scanFinished(const Sane::TScanResult& result)
{
    cmdScan->setEnabled(true);
    lblState->clear();
    // Only Done carries an image; every other outcome passes on its message from OutcomeText.
    if (result.outcome == Sane::TOutcome::Done) {
        Q_EMIT pictureScanned(result.image);
        return;
    }
    qWarning() << "scan ended without a picture:" << result.detail;
    Q_EMIT scanFailed(result.Message());
}

void TfrmScanDialog::done(int r)
{
    // Accept, reject and the window's close button all end here, so a running scan is asked to
    // stop however the dialog closes.
    if (m_scanner->Busy())
        m_scanner->Cancel();
    QDialog::done(r);
}
