#include "app/RibbonContent.h"

#include "app/Tgl.h"
#include "ui/Command.h"
#include "ui/Ribbon.h"
#include "ui/RibbonButton.h"

#include <QIcon>

namespace {

struct PageEntry {
    const char *name;
    const char16_t *caption;
};

struct ButtonEntry {
    int page;
    const char *name;
    const char16_t *caption;
    int width;
    const char *picture;
    void (Tgl::*handler)();
};

constexpr PageEntry pages[] = {
    {"ribbonPageKompendor", u"Kompendor BHP 2019"},
    {"ribbonPageDokumenty", u"Baza dokumentów"},
    {"ribbonPageBiuro", u"Biuro"},
    {"ribbonPageDodatki", u"Dodatki"},
};

constexpr ButtonEntry buttons[] = {
    {0, "AdvToolBarButton16", u"Państwowa Inspekcja Pracy", 152, "inspekcja",
     &Tgl::AdvToolBarButton16Click},
    {0, "AdvToolBarButton3", u"BHP", 88, "bhp", &Tgl::AdvToolBarButton3Click},
    {0, "AdvToolBarButton5", u"Instrukcje BHP i PPOŻ", 124, "instrukcje",
     &Tgl::AdvToolBarButton5Click},
    {0, "AdvToolBarButton4", u"Szkolenia", 88, "szkolenia", &Tgl::AdvToolBarButton4Click},
    {1, "AdvToolBarButton17", u"Dokumenty", 88, "dokumenty", &Tgl::AdvToolBarButton1Click},
    {1, "AdvToolBarButton18", u"Szukaj dokumentu", 106, "szukaj", &Tgl::AdvToolBarButton2Click},
    {2, "AdvToolBarButton26", u"Sekretariat", 88, "sekretariat", &Tgl::AdvToolBarButton26Click},
    {2, "AdvToolBarButton27", u"Akta osobowe", 88, "akta", &Tgl::AdvToolBarButton27Click},
    {2, "AdvToolBarButton28", u"Kompendor Szefa", 97, "szef", &Tgl::AdvToolBarButton28Click},
    {2, "AdvToolBarButton30", u"Faktury JPK", 88, "faktury", &Tgl::AdvToolBarButton30Click},
    {2, "AdvToolBarButton31", u"Terminarz", 88, "terminarz", &Tgl::AdvToolBarButton8Click},
    {2, "AdvToolBarButton40", u"Dane firmy", 88, "firma", &Tgl::AdvToolBarButton40Click},
    {2, "AdvToolBarButton41", u"Odśwież", 88, "odswiez", &Tgl::refreshClick},
    {3, "AdvToolBarButton37", u"Portal E-Kolnar", 88, "portal", &Tgl::AdvToolBarButton14Click},
    {3, "AdvToolBarButton35", u"Wiadomości", 88, "wiadomosci", &Tgl::AdvToolBarButton12Click},
    {3, "AdvToolBarButton36", u"Akty prawne", 88, "akty", &Tgl::AdvToolBarButton13Click},
    {3, "AdvToolBarButton32", u"Mapy", 88, "mapy", &Tgl::AdvToolBarButton9Click},
    {3, "AdvToolBarButton34", u"Tłumacz", 88, "tlumacz", &Tgl::AdvToolBarButton11Click},
    {3, "AdvToolBarButton33", u"Notatnik", 88, "notatnik", &Tgl::AdvToolBarButton10Click},
    {3, "AdvToolBarButton38", u"Kalkulator", 88, "kalkulator", &Tgl::AdvToolBarButton15Click},
    {3, "AdvToolBarButton39", u"Przenieś dane na serwer", 124, "serwer",
     &Tgl::AdvToolBarButton39Click},
};

// The pictures are the program's own SVG files, drawn at the size and screen scale they are
// shown at, and only when first shown: most ribbon pages are not seen at start.
QIcon picture(const char *name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

} // namespace

void buildRibbon(Ribbon *ribbon, Tgl *window) {
    for (const PageEntry &page : pages)
        ribbon->addPage(QLatin1String(page.name), QString::fromUtf16(page.caption));
    for (const ButtonEntry &entry : buttons) {
        RibbonButton *button = ribbon->addButton(entry.page, QLatin1String(entry.name),
                                                 QString::fromUtf16(entry.caption), entry.width,
                                                 picture(entry.picture));
        const auto handler = entry.handler;
        QObject::connect(button, &RibbonButton::clicked, window,
                         [window, handler] { Command::run([&] { (window->*handler)(); }); });
    }
    ribbon->setCurrentPage(0);
}
