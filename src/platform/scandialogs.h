#pragma once
// The two windows of picture acquisition: our own list of the devices SANE knows, and a small
// scan dialog made from the chosen device's options (mode, resolution, source) with "扫描" and
// "关闭". Messages are left to the window that started the acquisition.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

#include "sanescan.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// "选择扫描设备": picks one of `devices`; false when left with "取消".
class TfrmScanDevices : public QDialog {
    Q_OBJECT
public:
    TfrmScanDevices(const QList<Sane::TDevice>& devices, QWidget* parent = nullptr);
    QString Chosen() const { return m_chosen; }

private:
    void cmdOKClick();

    QListWidget* lstDevices = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QList<Sane::TDevice> m_devices;
    QString m_chosen;
};

// The scan dialog of an open device. It stays open for further pictures until "关闭"; closing it
// stops a scan that is running.
class TfrmScanDialog : public QDialog {
    Q_OBJECT
public:
    TfrmScanDialog(TSaneScanner* scanner, QWidget* parent = nullptr);

    // Sets the chosen options and starts reading.
    void cmdScanClick();

Q_SIGNALS:
    void pictureScanned(const QImage& image);
    // A transfer that ended without a picture: one of the three transfer messages.
    void scanFailed(const QString& message);

protected:
    void done(int r) override;

private:
    void scanFinished(const Sane::TScanResult& result);
    QComboBox* addChoice(const Sane::TOption& option, const char* name, const QString& label);

    TSaneScanner* m_scanner;
    QList<QPair<QString, QComboBox*>> m_choices;   // option name, its box
    QLabel* lblState = nullptr;
    QPushButton* cmdScan = nullptr;
    QPushButton* cmdClose = nullptr;
};
