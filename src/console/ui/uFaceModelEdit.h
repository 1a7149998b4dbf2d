#pragma once
// The property dialog of one text item of a screen template: its text with placeholders, font,
// colour, box, shadow and centring.

#include "facemodelfile.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class NumberEdit;

// Opens the dialog for `item`; true (and `item` changed) when the user confirmed.
bool EditFaceModelText(TDisplayText& item, QWidget* parent = nullptr);

class TfrmFaceModelEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFaceModelEdit(QWidget* parent = nullptr);

    // The text box takes at most this many bytes in the Chinese code page.
    static constexpr int MaxTextBytes = 200;

    void ReadyData(const TDisplayText& item);
    // Writes the dialog's values into `item` (fields the dialog does not show stay as they are).
    void SaveData(TDisplayText& item) const;

    // Puts "[<name>]" in place of the text box's selection or at its caret; false when the text
    // would grow past its byte limit.
    bool InsertPlaceholder(const QString& name);
    // Puts "[<name>]" at the very beginning of the text (the function markers).
    bool InsertAtStart(const QString& name);

private:
    void buildPlaceholderMenu();
    void chooseFont();
    void chooseFontColor();
    void chooseShadowColor();
    void showFontColor();
    void showShadowColor();

    QLineEdit* EditText = nullptr;
    QPushButton* cmdFont = nullptr;
    QPushButton* cmdFontColor = nullptr;
    QPushButton* cmdInsertCust = nullptr;
    QPushButton* cmdInsertExd = nullptr;
    QPushButton* cmdInsertCalc = nullptr;
    QMenu* PopCust = nullptr;
    NumberEdit* EditLEft = nullptr;
    NumberEdit* EditTop = nullptr;
    QLineEdit* EditRight = nullptr;
    QLineEdit* EditBottom = nullptr;
    QCheckBox* chkShowShadow = nullptr;
    QLineEdit* EditShadowColor = nullptr;
    QToolButton* sbCustCity = nullptr;
    QCheckBox* chkHShowCenter = nullptr;
    QCheckBox* chkAreaCenter = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    int m_fontColor = 0;       // Windows colour values
    int m_shadowColor = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
