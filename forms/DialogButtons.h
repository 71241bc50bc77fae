#pragma once

#include <QBoxLayout>
#include <QPushButton>

// The "Ok" and "Anuluj" of the fill's own dialogs, as the record dialogs have them: 100 × 34
// pixels at the right, "Ok" the default, neither taking Enter by focus alone; named for tests
// and screen readers.
inline QHBoxLayout *okAnulujBar(QPushButton *ok, QPushButton *anuluj) {
    ok->setObjectName(QStringLiteral("btnOk"));
    anuluj->setObjectName(QStringLiteral("btnAnuluj"));
    for (QPushButton *button : {ok, anuluj}) {
        button->setAccessibleName(button->text());
        button->setFixedSize(100, 34);
        button->setAutoDefault(false);
    }
    ok->setDefault(true);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(ok);
    bar->addWidget(anuluj);
    return bar;
}
