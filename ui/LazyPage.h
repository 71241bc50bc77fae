#pragma once

#include <QWidget>

#include <functional>

// A page of a page control whose content is made the first time the page is about to show, or
// when something asks for it: the pages a user has not opened cost nothing while the program
// starts. The content is made while the page is still hidden, so it shows with the page.
class LazyPage : public QWidget {
    Q_OBJECT
public:
    explicit LazyPage(QWidget *parent = nullptr);

    // What makes the content into this page; it runs once.
    void setBuilder(std::function<void()> build);
    // Makes the content now unless it is made already; throws what the builder throws.
    void build();
    bool isBuilt() const { return m_built; }

    void setVisible(bool visible) override;

private:
    std::function<void()> m_build;
    bool m_built = false;
};
