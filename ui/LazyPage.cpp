#include "ui/LazyPage.h"

#include "ui/Command.h"

LazyPage::LazyPage(QWidget *parent)
    : QWidget(parent) {}

void LazyPage::setBuilder(std::function<void()> build) {
    m_build = std::move(build);
}

void LazyPage::build() {
    if (m_built || !m_build)
        return;
    // Once only, also after a failure: a second attempt would add its widgets twice.
    m_built = true;
    m_build();
}

void LazyPage::setVisible(bool visible) {
    // Pages come to the front from the event loop (a tab, a command): a failure ends here.
    if (visible && !m_built)
        Command::run([this] { build(); });
    QWidget::setVisible(visible);
}
