#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;

// A bar of command buttons (100 × 51 pixels), left to right, as the list pages and their panels
// have them. Each button runs its command through the command wrapper.
class CommandBar : public QWidget {
    Q_OBJECT
public:
    explicit CommandBar(int height, QWidget *parent = nullptr);

    QPushButton *addButton(const QString &name, const QString &caption,
                           const std::function<void()> &command);
    // Pushes the buttons added after it to the right edge.
    void addStretch();

private:
    QHBoxLayout *m_layout;
    bool m_toRight = false;
};
