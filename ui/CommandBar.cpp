#include "ui/CommandBar.h"

#include "ui/Command.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

CommandBar::CommandBar(int height, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this)) {
    setFixedHeight(height);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->addStretch();
}

QPushButton *CommandBar::addButton(const QString &name, const QString &caption,
                                   const std::function<void()> &command) {
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // A caption set on two lines is read as one.
    button->setAccessibleName(QString(caption).replace(u'\n', u' '));
    // 100 pixels wide, or wider for a caption that would not fit.
    button->setFixedSize(std::max(100, button->sizeHint().width()), 51);
    connect(button, &QPushButton::clicked, this, [command] { Command::run(command); });
    // Before the stretch at the end while the buttons sit at the left, after it once they go to
    // the right edge.
    if (m_toRight)
        m_layout->addWidget(button);
    else
        m_layout->insertWidget(m_layout->count() - 1, button);
    return button;
}

void CommandBar::addStretch() {
    m_toRight = true;
}
