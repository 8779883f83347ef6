#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>
#include <QStringList>
#include <QTabBar>
#include <QWidget>
#include <map>
#include <utility>

// The keyboard shortcuts of a window, to find the ones that two commands claim: Qt then runs
// neither and only logs "Ambiguous shortcut overload".
namespace Atalhos {

namespace detalhe {

// Part of the window: the window itself, its widgets and its menus, not the other windows
// (dialogs) it owns.
inline bool DaJanela(const QWidget *w, const QWidget *janela)
{
    for (; w; w = w->parentWidget()) {
        if (w == janela)
            return true;
        if (w->isWindow() && !qobject_cast<const QMenu *>(w))
            return false;
    }
    return false;
}

inline QString Nome(const QObject *o, const QString &texto)
{
    return (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                      : o->objectName()) +
           QStringLiteral(" \"") + texto + QLatin1Char('"');
}

} // namespace detalhe

// The key sequences that more than one command of the window answers, each with its owners:
// the actions of its widgets and menus (hidden actions never fire and do not count), its
// QShortcut objects, and the mnemonics ("&Fechar" is Alt+F) of its buttons, labels with a
// buddy, group boxes, tabs and menu titles. Hidden widgets count too: a panel shown later must
// not clash either. A shortcut of one widget only counts within that widget, and the items of
// an open menu within their menu. Empty when every shortcut is unique.
inline QStringList Ambiguos(QWidget *janela)
{
    using detalhe::Nome;
    std::map<std::pair<const QObject *, QKeySequence>, QStringList> donos;
    const auto anota = [&](const QObject *escopo, const QKeySequence &tecla, const QString &dono) {
        if (!tecla.isEmpty())
            donos[{escopo, tecla}] << dono;
    };

    QList<QWidget *> widgets = janela->findChildren<QWidget *>();
    widgets.prepend(janela);
    QSet<const QAction *> vistas;
    for (QWidget *w : std::as_const(widgets)) {
        if (!detalhe::DaJanela(w, janela))
            continue;
        for (QAction *a : w->actions()) {
            if (!a->isVisible() || vistas.contains(a))
                continue;
            vistas.insert(a);
            const bool soDoWidget = a->shortcutContext() == Qt::WidgetShortcut ||
                                    a->shortcutContext() == Qt::WidgetWithChildrenShortcut;
            for (const QKeySequence &tecla : a->shortcuts())
                anota(soDoWidget ? static_cast<QObject *>(w) : janela, tecla, Nome(a, a->text()));
        }
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            anota(janela, QKeySequence::mnemonic(b->text()), Nome(b, b->text()));
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            anota(janela, QKeySequence::mnemonic(l->text()), Nome(l, l->text()));
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            anota(janela, QKeySequence::mnemonic(g->title()), Nome(g, g->title()));
        else if (auto *t = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                anota(janela, QKeySequence::mnemonic(t->tabText(i)), Nome(t, t->tabText(i)));
        } else if (auto *barra = qobject_cast<QMenuBar *>(w)) {
            for (QAction *a : barra->actions())
                if (a->isVisible())
                    anota(janela, QKeySequence::mnemonic(a->text()), Nome(barra, a->text()));
        } else if (auto *menu = qobject_cast<QMenu *>(w)) {
            for (QAction *a : menu->actions())
                if (a->isVisible())
                    anota(menu, QKeySequence::mnemonic(a->text()), Nome(a, a->text()));
        }
    }
    for (QShortcut *s : janela->findChildren<QShortcut *>()) {
        auto *dono = qobject_cast<QWidget *>(s->parent());
        if (!dono || !detalhe::DaJanela(dono, janela))
            continue;
        const bool soDoWidget =
            s->context() == Qt::WidgetShortcut || s->context() == Qt::WidgetWithChildrenShortcut;
        for (const QKeySequence &tecla : s->keys())
            anota(soDoWidget ? static_cast<QObject *>(dono) : janela, tecla,
                  Nome(s, tecla.toString()));
    }

    QStringList ambiguos;
    for (const auto &[chave, nomes] : donos) {
        if (nomes.size() > 1)
            ambiguos << chave.second.toString() + QStringLiteral(": ") +
                            nomes.join(QStringLiteral(", "));
    }
    return ambiguos;
}

} // namespace Atalhos
