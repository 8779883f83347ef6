/*
 * Edits and interprets the text of a position box. A key filter passes each key through
 * EditaPosicao, or pasted text through ColaPosicao, and the result is what RecargaDigitando and
 * FaltaReportavel judge by its length alone. Those length tests hold because the dots are placed
 * by fixed rules. The functions on text keep no state; the rest sets up the widgets and the search
 * label.
 */
#include "browser/PosicaoTEC.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kBuscando = QStringLiteral("Buscando...");

constexpr int kTamanhoCodigo = 10; // "dddd.dd.dd"

QString semPontoFinal(QString texto)
{
    // A text of 5 or 8 characters would end with a dot.
    if (texto.size() == 5 || texto.size() == 8)
        texto.chop(1);
    return texto;
}

} // namespace

QString EditaPosicao(const QString &texto, QChar tecla)
{
    QString novo = texto;
    if (tecla == kBackspace || tecla == QLatin1Char('.')) {
        // Removing the 5 of "1234.5" leaves "1234.", which semPontoFinal below cuts to "1234", so
        // one key takes both characters.
        novo.chop(1);
    } else if (tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')) {
        if (novo.size() >= kTamanhoCodigo)
            return novo;
        // The dot is written with the digit that follows it, not before: "1234" stays as it is
        // until a 5 makes it "1234.5".
        if (novo.size() == 4 || novo.size() == 7)
            novo += QLatin1Char('.');
        novo += tecla;
    }
    return semPontoFinal(novo);
}

QString ColaPosicao(const QString &texto, const QString &colado)
{
    QString novo = texto;
    for (const QChar c : colado) {
        // Dots in the pasted text must be skipped, since EditaPosicao would take them as a
        // deletion.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            novo = EditaPosicao(novo, c);
    }
    return novo;
}

std::optional<QString> RecargaDigitando(int exibe, const QString &texto)
{
    const qsizetype n = texto.size();
    switch (exibe) {
    case 0:
        if (n == 2)
            return texto + QLatin1Char('%');
        break;
    case 1:
        // Scope 1 reloads twice on the way to a code: "01" gives "01%", then "0101" narrows it to
        // "0101%".
        if (n == 2 || n == 4)
            return texto + QLatin1Char('%');
        break;
    case 2:
        if (n == 2)
            return QStringLiteral("%");
        break;
    default:
        break;
    }
    return std::nullopt;
}

bool FaltaReportavel(int exibe, const QString &texto)
{
    return !((exibe == 0 || exibe == 1) && texto.size() < 2);
}

QString ParametroInicial(int exibe)
{
    switch (exibe) {
    case 1:
        return QStringLiteral("0101%");
    case 2:
        return QStringLiteral("%");
    default:
        return QStringLiteral("01%");
    }
}

void PreparaCaixaCodigo(QLineEdit &caixa, QObject &filtro)
{
    caixa.installEventFilter(&filtro);
    caixa.setContextMenuPolicy(Qt::NoContextMenu);
    caixa.setAcceptDrops(false);
    caixa.setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CaixaMaiuscula(QLineEdit &caixa)
{
    QLineEdit *c = &caixa;
    QObject::connect(c, &QLineEdit::textEdited, c, [c](const QString &t) {
        // setText moves the cursor to the end, so its place is saved first. It emits no
        // textEdited, so the handler does not call itself.
        const int cursor = c->cursorPosition();
        c->setText(t.toUpper());
        c->setCursorPosition(cursor);
    });
}

bool FocoDoUsuario(QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
}

bool TeclaDaJanela(const QKeyEvent &tecla)
{
    return tecla.key() == Qt::Key_Escape || tecla.key() == Qt::Key_F4 ||
           tecla.key() == Qt::Key_Tab || tecla.key() == Qt::Key_Backtab ||
           (tecla.modifiers() & (Qt::AltModifier | Qt::ControlModifier));
}

BuscaEmCurso::BuscaEmCurso(QLabel &rotulo) : m_rotulo(rotulo)
{
    m_rotulo.setText(kBuscando);
}

BuscaEmCurso::~BuscaEmCurso()
{
    // Only the unchanged text is cleared; a hit count or message written during the search stays.
    if (m_rotulo.text() == kBuscando)
        m_rotulo.clear();
}
