#pragma once

#include "documents/ContentSearch.h"
#include "ui/LazyForm.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class SearchResultModel;

// The search dialog: one text box for a part of a document's name and the button that closes
// the dialog. It has no close box, and neither Enter nor Esc closes it. With "Szukaj także w
// treści dokumentów" checked it grows a list of the documents whose name or text holds what is
// typed, refreshed at every key; a double click or Enter opens the chosen one and leaves the
// dialog open. The check box keeps its state from one showing to the next.
class Tszukajdok : public QDialog {
    Q_OBJECT
public:
    using Opener = std::function<void(const ContentSearch::Result &)>;

    explicit Tszukajdok(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *AdvGlowButton2;
    QCheckBox *CheckBox1;
    QListView *ListBox1;
    // The line saying which bases are searched by their names alone.
    QLabel *Label2;

    void AdvGlowButton2Click();

    // What the list searches and what opens a listed document; without them the check box
    // lists nothing.
    void setContentSearch(ContentSearch *search, Opener open);
    bool searchesContent() const;
    const std::vector<ContentSearch::Result> &results() const;
    // Opens the listed document at `row`.
    void openResult(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showList(bool on);
    void keepOnScreen();
    void checkIndexes();
    void refresh();

    ContentSearch *m_search = nullptr;
    Opener m_open;
    SearchResultModel *m_model;
};

extern LazyForm<Tszukajdok> szukajdok;
