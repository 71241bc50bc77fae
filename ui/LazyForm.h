#pragma once

#include <QPointer>
#include <QWidget>

// What the forms that are made on first use share: the window they are made in, and the list of
// those made so far, which start-up destroys before the data module that they are bound to.
class LazyFormBase {
public:
    LazyFormBase(const LazyFormBase &) = delete;
    LazyFormBase &operator=(const LazyFormBase &) = delete;

    // From now on a form is made, with `parent`, the first time it is used.
    static void makeOnDemand(QWidget *parent);
    // Destroys the forms made so far, the newest first, and makes no more.
    static void destroyMade();

protected:
    LazyFormBase() = default;
    ~LazyFormBase() = default;

    static QWidget *parent();
    // Puts a form just made on the list that destroyMade() goes through.
    void made() const;
    virtual void destroy() const = 0;
};

// The global name of a form that costs nothing until something uses it, which start-up would
// otherwise make with the main window: `dodprac->exec()` makes the employee dialog the first
// time. It reads as the pointer it stands for (`modal == dodprac`, `QDialog *d = dodprac`). A form
// made elsewhere can be given to the name (a test's own, which it keeps and destroys); the name
// forgets it when it is destroyed or when null is given. Made on demand, a form that throws
// while it is made is not kept: the failure goes to the command that used it.
template <typename Form> class LazyForm : public LazyFormBase {
public:
    LazyForm() = default;

    LazyForm &operator=(Form *form) {
        if (m_made)
            destroy();
        m_form = form;
        return *this;
    }

    Form *get() const {
        if (!m_form && parent()) {
            m_form = new Form(parent());
            m_made = true;
            made();
        }
        return m_form;
    }
    Form *operator->() const { return get(); }
    operator Form *() const { return get(); }

protected:
    void destroy() const override {
        if (m_made)
            delete m_form.data();
        m_form.clear();
        m_made = false;
    }

private:
    // A cache of what the name stands for: reading the name may fill it.
    mutable QPointer<Form> m_form;
    mutable bool m_made = false;
};
