#include "calculator/Controles.h"

#include "calculator/Dravik.h"
#include "calculator/calculo/Formatos.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int kDigitos = 15; // beyond this a double no longer holds every digit typed

double arredonda(double valor, int decimais)
{
    const double escala = std::pow(10.0, decimais);
    const double r = std::round(valor * escala) / escala;
    return std::isfinite(r) ? r : 0;
}

// How a box reads what it holds, typed or pasted.
enum class Leitura
{
    Numero,
    NaoNumero, // letters, or a separator out of place
    Decimais,  // more decimals than the box holds
    Digitos,   // more digits than a figure keeps
};

// A number as a value box takes it. With both separators in the text, the last one is the
// decimal separator, so "1,234.56" and "1.234,56" are one figure; with one kind only, the user's
// own format holds (in Brazil "1.234" is a thousand and more, "1,5" one and a half). Nothing is
// cut: zeros past the box's decimals are dropped, any other digit there refuses the text.
Leitura leNumero(QString texto, int decimais, double &valor)
{
    const calculo::Separadores sep = calculo::Separadores::de(QLocale());
    texto = texto.trimmed();
    const bool negativo = texto.startsWith(u'-');
    if (negativo)
        texto.remove(0, 1);
    QChar decimal = sep.decimal;
    QChar milhar = sep.milhar;
    const qsizetype ponto = texto.lastIndexOf(u'.');
    const qsizetype virgula = texto.lastIndexOf(u',');
    if (ponto >= 0 && virgula >= 0) {
        decimal = ponto > virgula ? u'.' : u',';
        milhar = ponto > virgula ? u',' : u'.';
    }
    const qsizetype separador = texto.indexOf(decimal);
    QString inteira = separador >= 0 ? texto.left(separador) : texto;
    QString fracao = separador >= 0 ? texto.mid(separador + 1) : QString();
    auto soDigitos = [](const QString &t) {
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
    };
    if (!milhar.isNull() && inteira.contains(milhar)) {
        const QStringList grupos = inteira.split(milhar);
        for (qsizetype i = 0; i < grupos.size(); ++i) {
            const qsizetype n = grupos.at(i).size();
            if (i == 0 ? n < 1 || n > 3 : n != 3)
                return Leitura::NaoNumero;
        }
        inteira = grupos.join(QString());
    }
    if (!soDigitos(inteira) || !soDigitos(fracao))
        return Leitura::NaoNumero;
    while (fracao.size() > decimais && fracao.endsWith(u'0'))
        fracao.chop(1);
    if (fracao.size() > decimais)
        return Leitura::Decimais;
    if (inteira.size() + fracao.size() > kDigitos)
        return Leitura::Digitos;
    const QString numero = (inteira.isEmpty() ? QStringLiteral("0") : inteira) + QLatin1Char('.') +
                           (fracao.isEmpty() ? QStringLiteral("0") : fracao);
    valor = QLocale::c().toDouble(numero) * (negativo ? -1 : 1);
    return Leitura::Numero;
}

// Why a pasted text was refused, for the user.
QString recusa(Leitura leitura, int decimais)
{
    QString motivo;
    switch (leitura) {
    case Leitura::Decimais:
        motivo =
            decimais == 0
                ? QStringLiteral("Este campo aceita apenas números inteiros.")
                : QStringLiteral("Este campo aceita no máximo %1 casas decimais.").arg(decimais);
        break;
    case Leitura::Digitos:
        motivo = QStringLiteral("O número colado tem algarismos demais para este campo.");
        break;
    case Leitura::NaoNumero:
    case Leitura::Numero:
        motivo = QStringLiteral("O texto colado não é um número como %1.")
                     .arg(calculo::textoNumero(1234.56, std::min(decimais, 2),
                                               calculo::Separadores::de(QLocale())));
        break;
    }
    return QStringLiteral("ATENÇÃO\r") + motivo;
}

// The text as typing leaves it: digits, the user's decimal separator, a leading minus.
bool comoDigitado(const QString &texto)
{
    const QChar decimal = calculo::Separadores::de(QLocale()).decimal;
    qsizetype i = texto.startsWith(u'-') ? 1 : 0;
    bool separador = false;
    for (; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == decimal && !separador)
            separador = true;
        else if (!c.isDigit())
            return false;
    }
    return true;
}

// The page of a tab widget that holds the widget, else the box around it.
QWidget *areaDe(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *pilha = w->parentWidget();
        if (pilha && qobject_cast<const QTabWidget *>(pilha->parentWidget()))
            return w;
    }
    return widget->parentWidget();
}

// What a control runs when the focus leaves it: its handlers in the order they were added, so
// that a page's jump comes after the handler that may refuse what was typed.
class FiltroFoco : public QObject
{
public:
    using Acao = std::function<void(Qt::FocusReason)>;

    static FiltroFoco &de(QWidget *alvo)
    {
        for (QObject *filho : alvo->children())
            if (auto *f = dynamic_cast<FiltroFoco *>(filho))
                return *f;
        return *new FiltroFoco(alvo); // owned by the widget
    }
    void adiciona(Acao acao) { m_acoes.push_back(std::move(acao)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_alvo && event->type() == QEvent::FocusOut) {
            const auto razao = static_cast<QFocusEvent *>(event)->reason();
            // The focus is already where it goes: a combo box's open list is a window of its
            // own, and the control is left only once its choice is made.
            const QWidget *agora = QApplication::focusWidget();
            const bool outraJanela = agora && agora->window() != m_alvo->window();
            if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason &&
                !outraJanela) {
                // A handler may close the window: the rest then run no more.
                const QPointer<FiltroFoco> vivo(this);
                const std::vector<Acao> acoes = m_acoes;
                for (const Acao &acao : acoes) {
                    if (!vivo)
                        break;
                    acao(razao);
                }
            }
        }
        return false;
    }

private:
    explicit FiltroFoco(QWidget *alvo) : QObject(alvo), m_alvo(alvo)
    {
        alvo->installEventFilter(this);
    }

    QWidget *m_alvo;
    std::vector<Acao> m_acoes;
};

// Whether the choice a combo box reports was made in its open list: the list opened and no key
// or wheel reached the box itself since.
class EscolhaNaLista : public QObject
{
public:
    EscolhaNaLista(QComboBox *combo, std::function<void()> acao)
        : QObject(combo), m_combo(combo), m_acao(std::move(acao))
    {
        combo->installEventFilter(this);
        combo->view()->window()->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [this] {
            if (std::exchange(m_naLista, false))
                m_acao();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_combo) {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel)
                m_naLista = false;
        } else if (event->type() == QEvent::Show) {
            m_naLista = true;
        }
        return false;
    }

private:
    QComboBox *m_combo;
    std::function<void()> m_acao;
    bool m_naLista = false;
};

// The file-name box's validator: remembers that it refused a character a file name cannot
// hold, so that a text refused only for its length is not taken for one.
class ValidaArquivo : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &texto, int &) const override
    {
        if (std::none_of(texto.cbegin(), texto.cend(), Controles::caractereDeArquivo))
            return Acceptable;
        m_recusou = true;
        return Invalid;
    }
    bool recusou() { return std::exchange(m_recusou, false); }

private:
    mutable bool m_recusou = false;
};

// Where the typing of a masked box goes on: its first blank place; none when it is full.
int primeiroLivre(const QLineEdit *edit)
{
    const QString mascara = edit->inputMask();
    const qsizetype sep = mascara.lastIndexOf(u';');
    const QChar branco = sep >= 0 && sep + 1 < mascara.size() ? mascara.at(sep + 1) : u' ';
    return int(edit->displayText().indexOf(branco));
}

class CursorMascara : public QObject
{
public:
    explicit CursorMascara(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The press has placed the caret by then; a drag that selected text keeps its selection.
        if (watched == m_edit && event->type() == QEvent::MouseButtonRelease &&
            !m_edit->inputMask().isEmpty() && !m_edit->hasSelectedText()) {
            const int livre = primeiroLivre(m_edit);
            if (livre >= 0 && m_edit->cursorPosition() > livre)
                m_edit->setCursorPosition(livre);
        }
        return false;
    }

private:
    QLineEdit *m_edit;
};

} // namespace

CampoValor::CampoValor(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &CampoValor::editado);
}

void CampoValor::setDecimais(int decimais)
{
    m_decimais = std::clamp(decimais, 0, 7);
    m_valor = arredonda(m_valor, m_decimais);
    mostra();
}

void CampoValor::setZeroVisivel(bool visivel)
{
    m_zeroVisivel = visivel;
    mostra();
}

void CampoValor::setValor(double valor)
{
    m_valor = arredonda(std::isfinite(valor) ? valor : 0, m_decimais);
    mostra();
    emit alterado();
}

void CampoValor::mostra()
{
    m_mostrando = true;
    if (hasFocus() && !isReadOnly())
        setText(m_valor == 0 ? QString()
                             : QLocale()
                                   .toString(m_valor, 'f', m_decimais)
                                   .remove(calculo::Separadores::de(QLocale()).milhar));
    else
        setText(
            m_valor == 0 && !m_zeroVisivel
                ? QString()
                : calculo::textoNumero(m_valor, m_decimais, calculo::Separadores::de(QLocale())));
    m_mostrando = false;
}

void CampoValor::editado(const QString &texto)
{
    // The keys let only a number of the box in: what fails here was pasted (or dropped), and the
    // box goes back to what it held before.
    double valor = 0;
    const Leitura leitura = leNumero(texto, m_decimais, valor);
    if (leitura != Leitura::Numero) {
        mostra();
        Controles::avisa(this, recusa(leitura, m_decimais));
        return;
    }
    if (valor < 0 && !m_aceitaNegativo) {
        mostra();
        recusaNegativo();
        return;
    }
    m_valor = arredonda(valor, m_decimais);
    // A figure pasted in another form shows as the box holds it.
    if (!comoDigitado(texto)) {
        mostra();
        setCursorPosition(int(text().size()));
    }
    emit alterado();
}

void CampoValor::focusInEvent(QFocusEvent *event)
{
    mostra();
    QLineEdit::focusInEvent(event);
    if (!isReadOnly() && event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void CampoValor::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        mostra();
}

void CampoValor::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString t = event->text();
    if (t.size() == 1 && !t.front().isDigit() && t.front().isPrint()) {
        const QChar c = t.front();
        const QChar decimal = calculo::Separadores::de(QLocale()).decimal;
        QString novo = text();
        if ((c == u',' || c == u'.') && m_decimais > 0 && !novo.contains(decimal)) {
            QKeyEvent separador(event->type(), Qt::Key_Comma, event->modifiers(), decimal);
            QLineEdit::keyPressEvent(&separador);
            return;
        }
        if (c == u'-' && !m_aceitaNegativo) {
            recusaNegativo();
            return;
        }
        if (c == u'-' && !novo.startsWith(u'-')) {
            novo.prepend(u'-');
            setText(novo);
            editado(novo);
            return;
        }
        return; // anything else is not part of a number
    }
    if (t.size() == 1 && t.front().isDigit()) {
        // Digits beyond the box's decimals or beyond what a double holds are refused.
        QString depois = text();
        const int inicio = hasSelectedText() ? selectionStart() : cursorPosition();
        depois.replace(inicio, hasSelectedText() ? selectedText().size() : 0, t);
        const qsizetype sep = depois.indexOf(calculo::Separadores::de(QLocale()).decimal);
        const qsizetype digitos =
            std::count_if(depois.cbegin(), depois.cend(), [](QChar ch) { return ch.isDigit(); });
        if (digitos > kDigitos || (sep >= 0 && depois.size() - sep - 1 > m_decimais))
            return;
    }
    QLineEdit::keyPressEvent(event);
}

void CampoValor::recusaNegativo()
{
    Controles::avisa(this, QStringLiteral("ATENÇÃO\rEste campo não aceita valores negativos."));
}

namespace Controles {

void texto(QLineEdit *edit, const QString &texto)
{
    edit->setText(texto);
    // A code box takes typing only where its mask has room: from its start, as on entering it.
    if (!edit->inputMask().isEmpty())
        edit->setCursorPosition(0);
}

void indice(QComboBox *combo, int indice)
{
    const QSignalBlocker semEventos(combo);
    combo->setCurrentIndex(indice >= 0 && indice < combo->count() ? indice : -1);
}

void marca(QAbstractButton *caixa, bool marcado)
{
    caixa->setChecked(marcado);
}

void item(QButtonGroup *grupo, int id)
{
    if (QAbstractButton *b = grupo->button(id))
        b->setChecked(true);
}

int escolha(const QComboBox *combo, int padrao)
{
    const int i = combo->currentIndex();
    return i >= 0 && i < combo->count() ? i : padrao;
}

void aoSair(QWidget *widget, std::function<void()> acao)
{
    FiltroFoco::de(widget).adiciona([acao = std::move(acao)](Qt::FocusReason) { acao(); });
}

void aoDeixarArea(QWidget *widget, std::function<void()> acao)
{
    FiltroFoco::de(widget).adiciona([widget, acao = std::move(acao)](Qt::FocusReason razao) {
        if (razao != Qt::TabFocusReason)
            return;
        QWidget *area = areaDe(widget);
        const QWidget *agora = QApplication::focusWidget();
        if (area && agora && !area->isAncestorOf(agora))
            acao();
    });
}

void aoEscolherNaLista(QComboBox *combo, std::function<void()> acao)
{
    new EscolhaNaLista(combo, std::move(acao)); // owned by the combo box
}

void aoEntrar(QWidget *area, std::function<void()> acao)
{
    QObject::connect(qApp, &QApplication::focusChanged, area,
                     [area, acao = std::move(acao)](QWidget *antes, QWidget *agora) {
                         // The focus coming back from another window (a message box, another
                         // program) enters nothing: it returns where it was.
                         if (!antes || !agora || antes->window() != agora->window())
                             return;
                         const bool dentro = agora == area || area->isAncestorOf(agora);
                         const bool vinhaDeDentro = antes == area || area->isAncestorOf(antes);
                         if (dentro && !vinhaDeDentro)
                             acao();
                     });
}

void umaParada(const QList<QAbstractButton *> &botoes)
{
    auto ajusta = [botoes] {
        const auto escolhido =
            std::find_if(botoes.cbegin(), botoes.cend(),
                         [](const QAbstractButton *b) { return b->isChecked(); });
        const QAbstractButton *parada = escolhido != botoes.cend() ? *escolhido : botoes.value(0);
        for (QAbstractButton *b : botoes)
            b->setFocusPolicy(b == parada ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QAbstractButton *b : botoes)
        QObject::connect(b, &QAbstractButton::toggled, b, ajusta);
    ajusta();
}

void maiusculas(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo != texto) {
            const int at = edit->cursorPosition();
            edit->setText(maiusculo);
            edit->setCursorPosition(at);
        }
    });
}

void limitaBytes(QPlainTextEdit *memo, int bytes)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, bytes] {
        const QString texto = memo->toPlainText();
        if (texto.toUtf8().size() <= bytes)
            return;
        QString cortado = texto;
        while (cortado.toUtf8().size() > bytes)
            cortado.chop(1);
        const QSignalBlocker semEventos(memo);
        memo->setPlainText(cortado);
        memo->moveCursor(QTextCursor::End);
    });
}

bool caractereDeArquivo(QChar c)
{
    return QStringView(u"\"*/:<>?\\|").contains(c);
}

void nomeDeArquivo(QLineEdit *edit)
{
    auto *validador = new ValidaArquivo(edit);
    edit->setValidator(validador);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, validador] {
        if (validador->recusou())
            avisa(edit, QStringLiteral("O nome do arquivo não pode conter estes caracteres:\r"
                                       "\" * / : < > ? \\ |"));
    });
}

void mascara(QLineEdit *edit)
{
    new CursorMascara(edit); // owned by the box
}

void avisa(QWidget *campo, const QString &texto)
{
    QMetaObject::invokeMethod(
        campo,
        [campo, texto] {
            Dialogs::information(campo->window(), kTituloAplicacao, texto);
            campo->setFocus();
        },
        Qt::QueuedConnection);
}

QString cabe(const QString &texto, int largura)
{
    return texto.left(largura);
}

} // namespace Controles
