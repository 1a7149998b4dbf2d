#pragma once
// The bidder editor "新增/修改竞买人信息" with its contact persons, and the contact dialog.
// The contacts are kept in the window until the bidder is saved; the bidder and its contacts
// are then stored together.

#include "bidderstore.h"
#include "recordeditor.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class QToolButton;

class TfrmClient : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmClient(int id, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;

    // The contacts as the window holds them.
    const QList<TBuyLinkerRecord>& Linkers() const { return m_bidder.Linkers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditNameChange();
    void cmbAreaClassChange();
    void sbCustCityClick();
    void AddLinker();
    void EditLinker();
    void DeleteLinker();
    void ShowLinkers(int current);

    TBidderRecord m_bidder;
    QList<int> m_deletedLinkers;

    QLineEdit* EditName = nullptr;
    QLineEdit* EditCode = nullptr;
    QLineEdit* EditCity = nullptr;
    QToolButton* sbCustCity = nullptr;
    QComboBox* cmbAreaClass = nullptr;
    QLineEdit* EditAddress = nullptr;
    QLineEdit* EditPostCode = nullptr;
    QLineEdit* EditHomepage = nullptr;
    DataGrid* DBGridEh1 = nullptr;
};

class TfrmEditALinker : public TRecordEditor {
    Q_OBJECT
public:
    TfrmEditALinker(const TBuyLinkerRecord& linker, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;
    // The contact with the typed fields (an empty identity card as " ").
    TBuyLinkerRecord Linker() const { return m_linker; }

private:
    TBuyLinkerRecord m_linker;
    QLineEdit* EditLinkName = nullptr;
    QLineEdit* EditDuty = nullptr;
    QLineEdit* EditSFCode = nullptr;
    QLineEdit* EditEmail = nullptr;
    QLineEdit* EditTel = nullptr;
    QLineEdit* EditMobile = nullptr;
    QLineEdit* EditFax = nullptr;
};

// Edits the bidder `id` (-1 for a new one); true when saved.
bool EditAClient(int id, QWidget* parent = nullptr);
// Shows the contact dialog over `linker` (empty for a new contact); true with the typed fields
// written into it when confirmed. Nothing is stored.
bool EditALinker(TBuyLinkerRecord& linker, QWidget* parent = nullptr);
