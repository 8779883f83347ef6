/*
 * Runs a desk calculator: a state machine driven by single characters, and the dialog that feeds
 * it. Buttons and keyboard both end in TCalculadora::tecla, which passes the character on and then
 * rewrites both labels from the machine. Operations run from left to right without precedence, so
 * 2 + 3 * 4 = gives 20. m_novaEntrada marks an entry that is a result or a start value, which the
 * next digit replaces instead of extending.
 */
#include "browser/Calculadora.h"
#include "ui_Calculadora.h"

#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

constexpr long double Escala = 1e10L;

// Rounded to ten decimals, which keeps a sum of centavos exact.
long double arredonda(long double v)
{
    return std::round(v * Escala) / Escala;
}

QString texto(long double v)
{
    // A double holds 15 significant digits faithfully; printing more shows the binary
    // error (1.234.567,89 x 3 would read 3.703.703,6699999999).
    const double d = double(arredonda(v));
    // Counts the digits before the point, which take their share of the 15: 3703703.67 has seven,
    // so it is printed with eight decimals and then loses its trailing zeros.
    int inteiros = 1;
    for (double a = std::fabs(d); a >= 10 && inteiros < 15; a /= 10)
        ++inteiros;
    QString s = QString::number(d, 'f', std::min(10, 15 - inteiros));
    // The test for the point ends the loop at the whole part; without it 100 would be cut down to
    // 1.
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith('.')))
        s.chop(1);
    // A tiny negative such as -0.00000000001 rounds to minus zero and would show its sign.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString comVirgula(QString s)
{
    const qsizetype ponto = s.indexOf(QLatin1Char('.'));
    QString inteira = ponto < 0 ? s : s.left(ponto);
    const QString decimais = ponto < 0 ? QString() : s.mid(ponto + 1);
    // The sign comes off before grouping, or "-123" would become "-.123". A point just typed
    // survives as a comma: "12." shows as "12,".
    const bool negativo = inteira.startsWith(QLatin1Char('-'));
    if (negativo)
        inteira.remove(0, 1);
    for (qsizetype i = inteira.size() - 3; i > 0; i -= 3)
        inteira.insert(i, QLatin1Char('.'));
    return (negativo ? QStringLiteral("-") : QString()) + inteira +
           (ponto < 0 ? QString() : QLatin1Char(',') + decimais);
}

} // namespace

// Joins the entry to the accumulated figure with the pending operator, or takes it over when there
// is none. The result goes back into the entry, so the visor shows it and the next operation can
// start from it.
void MaquinaCalculadora::aplica()
{
    const long double valor = m_entrada.toDouble();
    if (m_operador.isNull())
        m_acumulado = valor;
    else if (m_operador == QLatin1Char('+'))
        m_acumulado += valor;
    else if (m_operador == QLatin1Char('-'))
        m_acumulado -= valor;
    else if (m_operador == QLatin1Char('*'))
        m_acumulado *= valor;
    else if (valor == 0)
        m_erro = true;
    else
        m_acumulado /= valor;
    m_acumulado = arredonda(m_acumulado);
    // From 1e15 on, a figure has more whole digits than the 15 that texto can print faithfully.
    if (!std::isfinite(double(m_acumulado)) || std::fabs(double(m_acumulado)) >= 1e15)
        m_erro = true;
    m_entrada = texto(m_acumulado);
}

void MaquinaCalculadora::tecla(QChar c)
{
    if (c == QLatin1Char('C')) {
        *this = MaquinaCalculadora();
        return;
    }
    if (m_erro)
        return; // only C leaves an error
    if (c.isDigit()) {
        if (m_novaEntrada)
            m_entrada = QStringLiteral("0");
        m_novaEntrada = false;
        const qsizetype ponto = m_entrada.indexOf(QLatin1Char('.'));
        // Further digits are dropped after ten decimals, or once the entry has 16 characters,
        // point and sign included.
        if ((ponto >= 0 && m_entrada.size() - ponto > 10) || m_entrada.size() >= 16)
            return;
        m_entrada = m_entrada == QLatin1String("0") ? QString(c) : m_entrada + c;
        if (m_entrada == QLatin1String("-0"))
            m_entrada = QStringLiteral("-") + c;
    } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
        if (m_novaEntrada)
            m_entrada = QStringLiteral("0");
        m_novaEntrada = false;
        if (!m_entrada.contains(QLatin1Char('.')))
            m_entrada += QLatin1Char('.');
    } else if (c == QLatin1Char('E')) {
        // The pending operator and the accumulated figure stay, so just the second number is typed
        // again.
        m_entrada = QStringLiteral("0");
        m_novaEntrada = false;
    } else if (c == QLatin1Char('<')) {
        // A result cannot be shortened digit by digit.
        if (m_novaEntrada)
            return;
        m_entrada.chop(1);
        if (m_entrada.isEmpty() || m_entrada == QLatin1String("-"))
            m_entrada = QStringLiteral("0");
    } else if (c == QLatin1Char('~')) {
        // Zero takes no sign. m_novaEntrada is left alone, so a digit typed after changing a
        // result's sign still starts a new entry.
        if (m_entrada != QLatin1String("0"))
            m_entrada = m_entrada.startsWith(QLatin1Char('-')) ? m_entrada.mid(1)
                                                               : QLatin1Char('-') + m_entrada;
    } else if (QStringLiteral("+-*/").contains(c)) {
        // A second operator in a row replaces the first.
        if (!m_novaEntrada || m_operador.isNull())
            aplica();
        m_operador = c;
        m_novaEntrada = true;
    } else if (c == QLatin1Char('=')) {
        // After "2 +" the entry still holds 2, so "=" at once gives 4. Clearing the operator
        // afterwards makes the next operator take the result as its first number.
        if (m_operador.isNull())
            return;
        aplica();
        m_operador = QChar();
        m_novaEntrada = true;
    }
}

QString MaquinaCalculadora::visor() const
{
    return m_erro ? QStringLiteral("Erro") : comVirgula(m_entrada);
}

QString MaquinaCalculadora::operacao() const
{
    if (m_operador.isNull() || m_erro)
        return {};
    // The two strings are read by the same index, so their signs must keep the same order.
    static const QString simbolos = QString::fromUtf8("+−×÷");
    const QChar simbolo = simbolos.at(QStringLiteral("+-*/").indexOf(m_operador));
    return comVirgula(texto(m_acumulado)) + QLatin1Char(' ') + simbolo;
}

TCalculadora::TCalculadora(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Calculadora>())
{
    ui->setupUi(this);
    const std::pair<QAbstractButton *, QChar> teclas[] = {
        {ui->btn0, '0'},       {ui->btn1, '1'},          {ui->btn2, '2'},
        {ui->btn3, '3'},       {ui->btn4, '4'},          {ui->btn5, '5'},
        {ui->btn6, '6'},       {ui->btn7, '7'},          {ui->btn8, '8'},
        {ui->btn9, '9'},       {ui->btnVirgula, ','},    {ui->btnSoma, '+'},
        {ui->btnSubtrai, '-'}, {ui->btnMultiplica, '*'}, {ui->btnDivide, '/'},
        {ui->btnIgual, '='},   {ui->btnLimpa, 'C'},      {ui->btnLimpaEntrada, 'E'},
        {ui->btnApaga, '<'},   {ui->btnSinal, '~'}};
    // `c = c` copies the character into each handler, which outlives this local table.
    for (const auto &[botao, c] : teclas)
        connect(botao, &QAbstractButton::clicked, this, [this, c = c] { tecla(c); });
    mostra();
}

TCalculadora::~TCalculadora() = default;

void TCalculadora::tecla(QChar c)
{
    m_maquina.tecla(c);
    mostra();
}

QString TCalculadora::Visor() const
{
    return ui->visor->text();
}

void TCalculadora::mostra()
{
    ui->visor->setText(m_maquina.visor());
    ui->lbOperacao->setText(m_maquina.operacao());
}

void TCalculadora::keyPressEvent(QKeyEvent *event)
{
    // These keys are taken before the text is looked at: left to QDialog, Enter would press a
    // default button. Esc is passed on and closes the dialog.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        tecla('=');
        return;
    case Qt::Key_Backspace:
        tecla('<');
        return;
    case Qt::Key_Delete:
        tecla('E');
        return;
    case Qt::Key_Escape:
        QDialog::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString t = event->text();
    if (t.size() == 1 && (t[0].isDigit() || QStringLiteral(",.+-*/=cC").contains(t[0]))) {
        tecla(t[0] == QLatin1Char('c') ? QChar('C') : t[0]);
        return;
    }
    QDialog::keyPressEvent(event);
}
