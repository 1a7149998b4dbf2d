#pragma once
// What every page of the console has: a raised title panel over the page's own content. The
// console shows one page at a time, without tabs.

#include <QWidget>

class QBoxLayout;
class QVBoxLayout;

class TConsolePage : public QWidget {
    Q_OBJECT
public:
    TConsolePage(const QString& title, QWidget* parent = nullptr);

    // Where the page's content goes, below the title panel.
    QVBoxLayout* body() const { return m_body; }

protected:
    // A button bar: an empty row of `parent` that the console fills from its window map.
    static QWidget* MakeButtonBar(QWidget* parent, const char* name);

private:
    QVBoxLayout* m_body = nullptr;
};
