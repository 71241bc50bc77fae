#include "app/SlateStyle.h"

#include <QFrame>
#include <QHeaderView>
#include <QPainter>
#include <QSplitter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

namespace {

const QColor white(0xff, 0xff, 0xff);
const QColor ribbonBody(0xf3, 0xf4, 0xf6);
const QColor edge(0xd4, 0xd8, 0xdd);
const QColor captionText(0x44, 0x4b, 0x55);
const QColor tabAccent(0x2f, 0x4a, 0x68);
const QColor flatHover(0xe3, 0xe6, 0xea);
const QColor flatPressed(0xcc, 0xd1, 0xd7);
const QColor closeHover(0xd9, 0x46, 0x4a);
const QColor closePressed(0xb6, 0x3a, 0x3e);
const QColor headerFill(0xee, 0xf0, 0xf3);
const QColor gridLine(0xdd, 0xe1, 0xe6);
const QColor splitterFill(0xe3, 0xe6, 0xea);

// The ribbon's tabs: a text with room around it, the chosen one on the body's colour with a
// frame open at the bottom.
constexpr int tabPaddingX = 14;
constexpr int tabPaddingTop = 4;
constexpr int tabPaddingBottom = 5;
constexpr int tabGap = 1;
constexpr int headerPaddingX = 4;
constexpr int headerPaddingY = 2;
constexpr int splitterWidth = 4;

bool named(const QWidget *widget, QLatin1StringView name) {
    return widget && widget->objectName() == name;
}

bool isRibbonTabs(const QWidget *widget) {
    return named(widget, QLatin1StringView("ribbonTabs"));
}

// The caption bar's buttons and the ribbon's collapse button: flat, tinted under the mouse.
bool isFlatButton(const QWidget *widget) {
    if (!qobject_cast<const QToolButton *>(widget))
        return false;
    return named(widget, QLatin1StringView("collapseButton")) ||
           named(widget->parentWidget(), QLatin1StringView("captionBar"));
}

void setBackground(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

SlateStyle::SlateStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void SlateStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    const QString name = widget->objectName();
    if (name == QLatin1StringView("AdvToolBarPager1")) {
        setBackground(widget, white);
    } else if (name == QLatin1StringView("ribbonBody")) {
        setBackground(widget, ribbonBody);
        // Its frame is the body's edge lines: the contents step inside them.
        if (auto *frame = qobject_cast<QFrame *>(widget))
            frame->setFrameStyle(frame->frameStyle());
    } else if (name == QLatin1StringView("captionTitle")) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, captionText);
        widget->setPalette(palette);
    }
}

void SlateStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const {
    switch (element) {
    case PE_Widget:
        if (named(widget, QLatin1StringView("AdvToolBarPager1"))) {
            painter->fillRect(option->rect, white);
            return;
        }
        if (named(widget, QLatin1StringView("ribbonBody"))) {
            const QRect rect = option->rect;
            painter->fillRect(rect, ribbonBody);
            painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), edge);
            painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), edge);
            return;
        }
        break;
    case PE_FrameTabWidget:
        if (named(widget, QLatin1StringView("PageControl1")))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SlateStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const {
    switch (element) {
    case CE_TabBarTabShape:
        if (isRibbonTabs(widget)) {
            if (option->state & State_Selected) {
                const QRect rect = option->rect.adjusted(0, 0, -tabGap, 0);
                painter->fillRect(rect, ribbonBody);
                painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), edge);
                painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), edge);
                painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), edge);
            }
            return;
        }
        break;
    case CE_TabBarTabLabel:
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
            tab && isRibbonTabs(widget)) {
            QPalette palette = tab->palette;
            const bool accent = tab->state & (State_Selected | State_MouseOver);
            palette.setColor(QPalette::WindowText, accent ? tabAccent : captionText);
            const QRect text = tab->rect.adjusted(1 + tabPaddingX, 1 + tabPaddingTop,
                                                  -(1 + tabPaddingX + tabGap), -tabPaddingBottom);
            drawItemText(painter, text, Qt::AlignCenter | Qt::TextShowMnemonic, palette,
                         tab->state & State_Enabled, tab->text, QPalette::WindowText);
            return;
        }
        break;
    case CE_HeaderSection: {
        // The lists' title rows; a table's corner keeps the base look.
        if (!qobject_cast<const QHeaderView *>(widget))
            break;
        const QRect rect = option->rect;
        painter->fillRect(rect, headerFill);
        painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), edge);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), edge);
        return;
    }
    case CE_HeaderLabel:
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
            header && qobject_cast<const QHeaderView *>(widget)) {
            QStyleOptionHeader label = *header;
            label.rect = header->rect.adjusted(headerPaddingX, headerPaddingY,
                                               -(headerPaddingX + 1), -(headerPaddingY + 1));
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
        break;
    case CE_Splitter:
        painter->fillRect(option->rect, splitterFill);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SlateStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                    QPainter *painter, const QWidget *widget) const {
    if (control == CC_ToolButton && isFlatButton(widget)) {
        if (const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
            const bool close = named(widget, QLatin1StringView("closeButton"));
            if (button->state & State_Sunken)
                painter->fillRect(button->rect, close ? closePressed : flatPressed);
            else if (button->state & State_MouseOver)
                painter->fillRect(button->rect, close ? closeHover : flatHover);
            QStyleOptionToolButton label = *button;
            label.state &= ~(State_Sunken | State_On);
            drawControl(CE_ToolButtonLabel, &label, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QSize SlateStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                   const QSize &contents, const QWidget *widget) const {
    switch (type) {
    case CT_TabBarTab:
        if (isRibbonTabs(widget))
            return contents +
                   QSize(2 + 2 * tabPaddingX + tabGap, 1 + tabPaddingTop + tabPaddingBottom);
        break;
    case CT_HeaderSection:
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
            // The text with the header's margin, its padding and the edge lines.
            const int margin = pixelMetric(PM_HeaderMargin, option, widget);
            const QSize text = header->fontMetrics.size(0, header->text);
            return QSize(text.width() + 2 * margin + 2 * headerPaddingX + 1,
                         text.height() + 2 * margin + 2 * headerPaddingY + 1);
        }
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect SlateStyle::subElementRect(SubElement element, const QStyleOption *option,
                                 const QWidget *widget) const {
    switch (element) {
    case SE_ShapedFrameContents:
    case SE_FrameContents:
        if (named(widget, QLatin1StringView("ribbonBody")))
            return option->rect.adjusted(0, 1, 0, -1);
        break;
    default:
        break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

int SlateStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                            const QWidget *widget) const {
    switch (metric) {
    case PM_TabBarTabHSpace:
    case PM_TabBarTabVSpace:
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
        if (isRibbonTabs(widget))
            return 0;
        break;
    case PM_SplitterWidth:
        if (const auto *splitter = qobject_cast<const QSplitter *>(widget);
            splitter && splitter->orientation() == Qt::Horizontal)
            return splitterWidth;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int SlateStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const {
    if (hint == SH_Table_GridLineColor)
        return int(gridLine.rgba());
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
