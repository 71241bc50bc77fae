#include "ui/LazyForm.h"

#include <QList>

namespace {

QPointer<QWidget> &formParent() {
    static QPointer<QWidget> parent;
    return parent;
}

QList<const LazyFormBase *> &madeForms() {
    static QList<const LazyFormBase *> forms;
    return forms;
}

} // namespace

void LazyFormBase::makeOnDemand(QWidget *parent) {
    formParent() = parent;
}

void LazyFormBase::destroyMade() {
    formParent().clear();
    QList<const LazyFormBase *> &forms = madeForms();
    while (!forms.isEmpty())
        forms.takeLast()->destroy();
}

QWidget *LazyFormBase::parent() {
    return formParent();
}

void LazyFormBase::made() const {
    madeForms().append(this);
}
