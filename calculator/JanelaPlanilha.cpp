/*
 * Gives the worksheet windows their common look, ICMS boxes, station defaults and keyboard
 * handling. The box functions work by position: the array of boxes, the fields of `Incidencias`
 * and the station's defaults follow one order, and a change to one must be made in the others. The
 * key filter sits on the whole application for as long as its window lives, and runs the window's
 * Enter and Esc actions through `Protege`, which turns an exception into a message box.
 */
#include "calculator/JanelaPlanilha.h"

#include "calculator/Dravik.h"
#include "calculator/uDMCalculo.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>

namespace JanelaPlanilha {

void OcupaAreaDeTrabalho(QWidget *janela)
{
    // Changing the flags of a visible widget hides it, so this belongs before the window is shown.
    janela->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const QScreen *tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (tela)
        janela->setGeometry(tela->availableGeometry());
    janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
}

calculo::Incidencias Marcadas(const CaixasIncidencia &c)
{
    return {c[0]->isChecked(), c[1]->isChecked(), c[2]->isChecked(), c[3]->isChecked(),
            c[4]->isChecked(), c[5]->isChecked(), c[6]->isChecked(), c[7]->isChecked()};
}

void Marca(const CaixasIncidencia &c, const calculo::Incidencias &i)
{
    // Same order as `CaixasIncidencia`, since box n takes value n.
    const bool marcadas[] = {i.ii,       i.ipi,         i.pis,   i.cofins,
                             i.siscomex, i.armazenagem, i.afrmm, i.outros};
    for (size_t n = 0; n < c.size(); ++n)
        Controles::marca(c[n], marcadas[n]);
}

calculo::Incidencias Padroes(const PadroesEstacao &p)
{
    return {p.ii, p.ipi, p.pis, p.cofins, p.siscomex, p.arm, p.afrmm, p.outros};
}

void MarcaPadroes(QComboBox *usuario, QAbstractButton *capatazia, const CaixasIncidencia &caixas,
                  const PadroesEstacao &padroes)
{
    usuario->setEditText(padroes.usuario);
    Controles::marca(capatazia, padroes.cpt);
    Marca(caixas, Padroes(padroes));
}

QButtonGroup *Grupo(QObject *dono, std::initializer_list<QAbstractButton *> botoes)
{
    auto *grupo = new QButtonGroup(dono);
    int id = 0;
    // Explicit ids from 0 let the caller use a button's id as its index in the list given.
    for (QAbstractButton *botao : botoes)
        grupo->addButton(botao, id++);
    Controles::umaParada(grupo->buttons());
    return grupo;
}

void Destaca(QWidget *campo, bool difere)
{
    campo->setStyleSheet(difere ? QStringLiteral("background-color: rgb(255, 55, 55);")
                                : QString());
}

} // namespace JanelaPlanilha

TeclasPlanilha::TeclasPlanilha(QWidget *janela, Acoes acoes, QPlainTextEdit *comentario)
    : QObject(janela), m_janela(janela), m_acoes(std::move(acoes)), m_comentario(comentario)
{
    qApp->installEventFilter(this);
}

TeclasPlanilha::~TeclasPlanilha()
{
    qApp->removeEventFilter(this);
}

// Returning true swallows the key; false lets it go on to the control it was meant for.
bool TeclasPlanilha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The application's filter sees events for objects that are no widgets and for other windows,
    // such as a message box opened over this one; those keep their own Enter and Esc.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != m_janela || !m_janela->isActiveWindow())
        return false;
    auto *tecla = static_cast<QKeyEvent *>(event);
    const int key = tecla->key();
    if (key == Qt::Key_Escape) {
        Protege(m_janela, m_acoes.esc);
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter without Ctrl falls through and leaves the comment like any other field.
    if (m_comentario && w == m_comentario && tecla->modifiers().testFlag(Qt::ControlModifier)) {
        m_comentario->textCursor().insertText(QStringLiteral("\n"));
        return true;
    }
    bool feito = false;
    // An exception in `enter` leaves `feito` false, so after the message the focus still moves on.
    if (m_acoes.enter)
        Protege(m_janela, [&] { feito = m_acoes.enter(w); });
    if (!feito && m_acoes.proximo)
        m_acoes.proximo();
    // Enter is consumed even when no action is set, so it does not press a dialog's default
    // button.
    return true;
}

void Protege(QWidget *janela, const std::function<void()> &acao)
{
    try {
        // An empty `acao` throws std::bad_function_call, which the second handler shows.
        acao();
    } catch (const TecError &e) {
        Dialogs::critical(janela, kTituloAplicacao, e.message());
    } catch (const std::exception &e) {
        Dialogs::critical(janela, kTituloAplicacao, QString::fromLocal8Bit(e.what()));
    }
}
