#include "common/CaixaCodigo.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace CaixaCodigo {

namespace {

constexpr qsizetype Digitos = 8; // of dddd.dd.dd

QString soDigitos(QStringView texto)
{
    QString digitos;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

QString comPontos(const QString &digitos)
{
    QString codigo;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        if (i == 4 || i == 6)
            codigo += QLatin1Char('.');
        codigo += digitos[i];
    }
    return codigo;
}

} // namespace

bool Tecla(QLineEdit &caixa, const QKeyEvent &tecla, const std::function<void()> &editou)
{
    const Qt::KeyboardModifiers teclas = tecla.modifiers() & ~Qt::KeypadModifier;
    if (tecla.matches(QKeySequence::SelectAll)) {
        caixa.selectAll();
        return true;
    }
    if (teclas == Qt::ShiftModifier && tecla.key() == Qt::Key_Home) {
        caixa.home(true);
        return true;
    }
    if (teclas == Qt::ShiftModifier && tecla.key() == Qt::Key_End) {
        caixa.end(true);
        return true;
    }
    // Shift, Ctrl or Alt pressed on its own, before the key it goes with, changes nothing: the
    // window's rule would write the text again and lose the caret or the selection.
    switch (tecla.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        break;
    }
    if (!caixa.hasSelectedText())
        return false;
    const QString texto = tecla.key() == Qt::Key_Backspace ? QString() : tecla.text();
    if (tecla.key() != Qt::Key_Backspace &&
        (texto.size() != 1 || !texto[0].isPrint() ||
         (teclas & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))))
        return false;
    const bool digito = texto.isEmpty() || !soDigitos(texto).isEmpty();
    if (digito && Substitui(caixa, texto) && editou)
        editou();
    return true;
}

bool Substitui(QLineEdit &caixa, const QString &texto)
{
    if (!caixa.hasSelectedText())
        return false;
    const QString atual = caixa.text();
    const int inicio = caixa.selectionStart();
    const QString antes = soDigitos(QStringView(atual).left(inicio));
    const QString depois = soDigitos(QStringView(atual).mid(caixa.selectionEnd()));
    const QString novos = soDigitos(texto);
    if (novos.isEmpty()) { // Backspace: the rest of the code closes up
        caixa.setText(comPontos(antes + depois));
        return true;
    }
    // The box writes a code from its start to its end: the code goes on from what was typed,
    // so what followed the selection goes with it.
    if (antes.size() >= Digitos)
        return false;
    caixa.setText(comPontos(antes + novos.left(Digitos - antes.size())));
    return true;
}

bool Completo(const QString &codigo)
{
    return codigo.size() == 10 && codigo[4] == QLatin1Char('.') && codigo[7] == QLatin1Char('.') &&
           soDigitos(codigo).size() == Digitos;
}

} // namespace CaixaCodigo
