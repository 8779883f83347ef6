/*
 * Draws a worksheet's results as a grid of labels, one row per entry of calculo::Quadro::linhas,
 * and shrinks the text until the grid fits its width. The constructor creates every label and
 * sorts them two ways: by row and column for writing values, and by grid column for measuring.
 * mostra and limpa only set texts; the layout request that follows, like a resize, reaches event,
 * which refits the font. The fit always starts from the font kept at construction, so the text can
 * grow back when there is room.
 */
#include "calculator/QuadroValores.h"

#include "calculator/calculo/Formatos.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

namespace {

constexpr qreal kMenorFonte = 6; // points; the smallest the grid's texts become

// The cells of the rows of calculo::Quadro::linhas, in that order: BRL, USD, ME, %; nullptr
// where the row has no cell.
using Celulas = const char *[4];
// Row i here must describe the same quantity as row i of calculo::Quadro::linhas, since titles and
// values come from there by index. Only the fourth name may be nullptr: mostra and limpa write to
// the first three cells without testing them.
const Celulas kLinhas[23] = {
    {"lbMercadoria", "lbFobUSD", "lbFobME", "lbPercFob"},
    {"lbFreteR", "lbFreteUSD", "lbFreteMe", "lbPercFrete"},
    {"lbSeguroR", "lbSeguroUSD", "lbSeguro", "lbPercSeguro"},
    {"lbCif", "lbCIFUSD", "lbCifME", "lbPercCIF"},
    {"lbcapatazia", "lbCapataziaUSD", "lbCapataziaME", "lbPercCapatazia"},
    {"lbcifcaptbr", "lbcifcaptusd", "lbcifcaptme", "lbPercCifCapatazia"},
    {"lbBaseIIBR", "lbBaseIIUSD", "lbBaseIIME", nullptr},
    {"lbII", "lbIIUSD", "lbIIME", "lbIIPerc"},
    {"lbBaseIPIBR", "lbBaseIPIUSD", "lbBaseIPIME", nullptr},
    {"lbipiBR", "lbIPIUSD", "lbIPIME", "lbIPIPerc"},
    {"lbBasePISBR", "lbBasePISUSD", "lbBasePISME", nullptr},
    {"lbPIS", "lbPisUSD", "lbPisME", "lbPISPerc"},
    {"lbCofins", "lbCofinsUSD", "lbCofinsME", "lbCOFINSPerc"},
    {"lbbaseICMSBR", "lbbaseICMSUSD", "lbbaseICMSME", nullptr},
    {"lbicms", "lbICMSUSD", "lbICMSME", "lbICMSPerc"},
    {"lbImpostosBR", "lbImpostosUSD", "lbImpostosME", "lbImpostosPERC"},
    {"lbMultaBR", "lbMultaUSD", "lbMultaME", "lbPercMULTA"},
    {"lbArmBR", "lbArmUSD", "lbArmME", "lbPercArmazenagem"},
    {"lbAfrmmBR", "lbAfrmmUSD", "lbAfrmmME", "lbPercAFRMM"},
    {"lbSiscomexBR", "lbSiscomexUSD", "lbSiscomexME", "lbPercSISCOMEX"},
    {"lbDiversosBR", "lbdiversosusd", "lbdiversosme", "lbPercDESPADUANEIRAS"},
    {"lbOutrosBR", "lbOutrosUSD", "lbOutrosME", "lbPercDebitos"},
    {"lbTotalBR", "lbTotalUSD", "lbTotalME", "lbPercTOTAL"},
};

// The label belongs to its parent widget, so no one deletes it by hand. Headings and titles pass
// no name; value cells get one, by which they can be found as child objects.
QLabel *novaCelula(QWidget *pai, const QString &texto, const char *nome, Qt::Alignment alinhamento)
{
    auto *l = new QLabel(texto, pai);
    if (nome)
        l->setObjectName(QLatin1String(nome));
    l->setAlignment(alinhamento | Qt::AlignVCenter);
    l->setContentsMargins(3, 0, 3, 0);
    return l;
}

QString texto(double valor)
{
    return calculo::textoValor(valor, calculo::Separadores::de(QLocale()));
}

} // namespace

QuadroValores::QuadroValores(QWidget *parent) : QWidget(parent)
{
    // Rows drawn as a ruled table; 24 of them fit the worksheet's page.
    setStyleSheet(QStringLiteral("QLabel { border-bottom: 1px solid palette(mid); }"));
    auto *grade = new QGridLayout(this);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(1);
    grade->setVerticalSpacing(0);

    QFont negrito = font();
    negrito.setBold(true);
    const char *cabecalhos[] = {"790", "220", nullptr, "% DO TOTAL"};
    for (int c = 0; c < 4; ++c) {
        QLabel *h = novaCelula(this, QLatin1String(cabecalhos[c]), nullptr, Qt::AlignHCenter);
        h->setFont(negrito);
        // This heading starts empty because its text is the currency, set later by mostra or
        // limpa.
        if (c == ME) {
            h->setObjectName(QStringLiteral("lbME"));
            m_lbME = h;
        }
        // Grid column 0 holds the row titles and grid row 0 the headings, hence the shift by one
        // in both directions.
        grade->addWidget(h, 0, c + 1);
        m_colunas[size_t(c + 1)] << h;
    }
    for (int i = 0; i < 23; ++i) {
        const Celulas &linha = kLinhas[i];
        QLabel *titulo =
            novaCelula(this, QString::fromUtf8(calculo::Quadro::linhas[size_t(i)].titulo), nullptr,
                       Qt::AlignLeft);
        titulo->setFont(negrito);
        // Row 22 is the last one, the total: its title is kept so that setTituloTotal can change
        // it, and its values are bold.
        if (i == 22)
            m_tituloTotal = titulo;
        grade->addWidget(titulo, i + 1, 0);
        m_colunas[0] << titulo;
        for (int c = 0; c < 4; ++c) {
            if (!linha[c])
                continue;
            QLabel *l = novaCelula(this, QString(), linha[c], Qt::AlignRight);
            if (i == 22)
                l->setFont(negrito);
            m_celulas[size_t(i)][size_t(c)] = l;
            grade->addWidget(l, i + 1, c + 1);
            m_colunas[size_t(c + 1)] << l;
        }
    }
    grade->setColumnStretch(0, 3);
    for (int c = 1; c <= 4; ++c)
        grade->setColumnStretch(c, 2);
    // Kept as the upper limit for every later fit; ajustaFonte changes the labels' fonts but never
    // this one.
    m_fonte = font();
    // Must come last, as it writes to the cells and to the currency heading created above.
    limpa({});
}

// Width the whole grid needs in a given font: the widest label of each column, summed, plus the
// gaps between columns. The labels' own fonts decide only between plain and bold, so a size can be
// tried without applying it.
int QuadroValores::largura(const QFont &fonte) const
{
    const QGridLayout *grade = static_cast<QGridLayout *>(layout());
    // Each cell in the font, plain or bold as the cell is.
    QFont normal = fonte;
    normal.setBold(false);
    QFont negrito = fonte;
    negrito.setBold(true);
    const QFontMetrics metricas[] = {QFontMetrics(normal), QFontMetrics(negrito)};
    int total = grade->horizontalSpacing() * int(m_colunas.size() - 1);
    for (const QList<QLabel *> &coluna : m_colunas) {
        int maior = 0;
        for (const QLabel *l : coluna) {
            const QFontMetrics &f = metricas[l->font().bold() ? 1 : 0];
            const QMargins m = l->contentsMargins();
            // A pixel more on either side, where a glyph reaches beyond its advance.
            maior = std::max(maior, f.horizontalAdvance(l->text()) + m.left() + m.right() + 2);
        }
        total += maior;
    }
    return total;
}

// The layout's own minimum would follow the current font and stop the window from getting
// narrower, so the text would never have to shrink. The width is therefore measured at the
// smallest size, while the height stays the layout's.
QSize QuadroValores::minimumSizeHint() const
{
    // Narrower than its texts need at the font of its design, down to a small font.
    if (m_fonte.pointSizeF() <= 0)
        return QWidget::minimumSizeHint();
    QFont pequena = m_fonte;
    pequena.setPointSizeF(kMenorFonte);
    return {largura(pequena), QWidget::minimumSizeHint().height()};
}

void QuadroValores::ajustaFonte()
{
    qreal tamanho = m_fonte.pointSizeF();
    if (tamanho <= 0)
        return; // a font sized in pixels keeps its size
    QFont f = m_fonte;
    // Goes down in half points, so 10 is followed by 9.5, and 6.3 ends at 6 rather than 5.8. At
    // the smallest size the loop stops even if the texts are still too wide.
    while (tamanho > kMenorFonte && largura(f) > width()) {
        tamanho = std::max(kMenorFonte, tamanho - 0.5);
        f.setPointSizeF(tamanho);
    }
    // Each cell's own font: the grid's style sheet keeps a change of the grid's font from
    // reaching them.
    for (const QList<QLabel *> &coluna : m_colunas) {
        for (QLabel *l : coluna) {
            // Setting a font makes the label ask for a new layout, which leads back here through
            // event. Skipping labels that already have the size lets that cycle end.
            if (l->font().pointSizeF() != tamanho) {
                // Starting from the label's own font keeps its bold setting; only the size
                // changes.
                QFont proprio = l->font();
                proprio.setPointSizeF(tamanho);
                l->setFont(proprio);
            }
        }
    }
}

bool QuadroValores::event(QEvent *event)
{
    // A cell's new text asks its layout again; so does a new width.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        ajustaFonte();
    return QWidget::event(event);
}

// A row outside 0 to 22 gives nullptr; the column is not checked, so it must be one of the enum's
// values.
QLabel *QuadroValores::celula(int linha, Coluna coluna) const
{
    if (linha < 0 || linha >= 23)
        return nullptr;
    return m_celulas[size_t(linha)][size_t(coluna)];
}

void QuadroValores::setTituloTotal(const QString &titulo)
{
    m_tituloTotal->setText(titulo);
}

// Writes one calculation's results. A blank currency code empties the ME column and its heading
// instead of showing figures without a currency.
void QuadroValores::mostra(const calculo::Quadro &quadro, const QString &swift)
{
    const bool comMe = !swift.trimmed().isEmpty();
    for (size_t i = 0; i < calculo::Quadro::linhas.size(); ++i) {
        const calculo::Quadro::Linha &linha = calculo::Quadro::linhas[i];
        // Each row entry carries a pointer to a member of Quadro, so this one loop reads a
        // different field for each row.
        const calculo::Valor &v = quadro.*linha.valor;
        m_celulas[i][BR]->setText(texto(v.br));
        m_celulas[i][USD]->setText(texto(v.usd));
        m_celulas[i][ME]->setText(comMe ? texto(v.me) : QString());
        // Two separate conditions: the row may have no label here, or have one that stays empty
        // because the row carries no percentage.
        if (QLabel *p = m_celulas[i][Percentual])
            p->setText(linha.temPercentual ? texto(v.perc) : QString());
    }
    m_lbME->setText(comMe ? swift.trimmed() : QString());
}

// Shows zeros in the same cells that mostra would fill, so the grid keeps its shape before a
// calculation. The constructor calls it with an empty code, which leaves the ME column blank.
void QuadroValores::limpa(const QString &swift)
{
    const bool comMe = !swift.trimmed().isEmpty();
    const QString zero = texto(0);
    for (size_t i = 0; i < m_celulas.size(); ++i) {
        m_celulas[i][BR]->setText(zero);
        m_celulas[i][USD]->setText(zero);
        m_celulas[i][ME]->setText(comMe ? zero : QString());
        if (QLabel *p = m_celulas[i][Percentual])
            p->setText(calculo::Quadro::linhas[i].temPercentual ? zero : QString());
    }
    m_lbME->setText(swift.trimmed());
}
