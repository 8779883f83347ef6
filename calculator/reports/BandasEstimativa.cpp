/*
 * Builds the bands of the printed import estimate and fills them. Layout functions create named
 * cells, many of them empty, and the Preenche functions later find those cells by name and write
 * the texts, so a name must be spelled alike on both sides. A layout has to exist before its fill
 * function runs. Texts known only at print time, such as the issue time, the footer and the debit
 * totals, come from callbacks run before the band prints. Measures are in millimetres.
 */
#include "calculator/reports/BandasEstimativa.h"

#include "calculator/reports/DadosEstimativa.h"
#include "common/VelmTools.h"
#include "platform/report/Band.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QTextDocument>

using report::Band;
using report::BandContext;
using report::BandType;
using report::Element;

namespace BandasEstimativa {

const QString Titulo = QStringLiteral("ESTIMATIVA DO CÁLCULO DA IMPORTAÇÃO");

namespace {

const QColor Cinza(225, 225, 225);
constexpr qreal Linha_ = 4.5; // height of a row of cells
constexpr qreal Cabeca = 4;   // height of a row of heads
constexpr qreal Folga = 1;    // text inside its frame

// Reads UTF-8 because captions carry accents, as "DESCRIÇÃO" does.
QString S(const char *texto)
{
    return QString::fromUtf8(texto);
}

// A head over a column of cells: small bold text on grey.
void Cabecalho(Band &b, const QString &nome, const QRectF &r, const QString &texto)
{
    Celula(b, nome, r, texto, 6.5, true, Qt::AlignHCenter, Cinza);
}

// A name the band lacks is skipped. This lets PreencheCotacoes write "quantidade" even when
// Cotacoes left that row out.
void poe(Band &b, const QString &nome, const QString &texto)
{
    if (Element *e = b.element(nome))
        e->text = texto;
}

// Reaches the named element only. A cell made by Celula also has a frame, which needs its own call
// with "_moldura" added to the name.
void mostra(Band &b, const QString &nome, bool visivel)
{
    if (Element *e = b.element(nome))
        e->visible = visivel;
}

// Columns of the value table: caption, reais, dollars, other currency, percentage.
constexpr qreal Colunas[] = {0, 58, 91, 124, 157, Largura};

// The built-in picture: the name of the tariff on a blue field.
void LogoPadrao(Band &b, const QRectF &r)
{
    Element &fundo = b.addShape(S("logoFundo"), Element::Kind::Rectangle, r);
    fundo.fill = QColor(0, 70, 140);
    fundo.color = fundo.fill;
    Element &nome = b.addLabel(S("logoTexto"), r, S("TEC"));
    nome.font = {S("Arial"), 22, true};
    nome.color = Qt::white;
    nome.alignment = Qt::AlignCenter;
}

} // namespace

// The positions in this file depend on this page. An A4 sheet 210 wide less two margins of 10
// leaves 190, where the last box of the page header ends (170 + 20).
void Prepara(report::Report &r)
{
    r.setLandscape(false);
    r.setMargins(QMarginsF(10, 10, 10, 10));
}

// Makes two elements: the frame, named `nome` plus "_moldura", and the text, named `nome`. The
// text is the one returned, so a caller's later changes to font or alignment do not touch the
// frame.
Element &Celula(Band &b, const QString &nome, const QRectF &r, const QString &texto, qreal pontos,
                bool negrito, Qt::Alignment alinhamento, const QColor &fundo)
{
    Element &moldura = b.addShape(nome + S("_moldura"), Element::Kind::Rectangle, r);
    moldura.penWidth = 0.15;
    moldura.fill = fundo;
    // The text is inset at both sides, so a cell 20 wide leaves 18 for it.
    Element &e = b.addLabel(nome, r.adjusted(Folga, 0, -Folga, 0), texto);
    e.font.pointSize = pontos;
    e.font.bold = negrito;
    // Callers pass the horizontal part only; the vertical centring is added here.
    e.alignment = alinhamento | Qt::AlignVCenter;
    return e;
}

void Faixa(Band &b, const QString &nome, qreal top, const QString &titulo)
{
    Celula(b, nome, QRectF(0, top, Largura, Linha_), titulo, 8, true, Qt::AlignLeft,
           QColor(200, 200, 200));
}

// The logo, the three boxes and the client are fixed when the report is built; only the issue time
// waits for printing.
void CabecalhoPagina(report::Report &r, const DadosEstimativa &d, const QString &rotuloCliente,
                     bool logoEsticado)
{
    Band &b = r.addBand(BandType::PageHeader, 31);
    const QRectF moldura(0, 0, 45, 19);
    const QString arquivo = GetTecFolder() + S("logo.bmp");
    // A missing file and a file that cannot be decoded both end as a null image, so both fall back
    // to the built-in picture.
    QImage logo = QFileInfo::exists(arquivo) ? QImage(arquivo) : QImage();
    if (logo.isNull()) {
        LogoPadrao(b, moldura);
    } else {
        // At its own size the picture shows as much as its frame holds.
        if (!logoEsticado)
            logo = logo.copy(0, 0, qMin(logo.width(), int(moldura.width() * 96 / 25.4)),
                             qMin(logo.height(), int(moldura.height() * 96 / 25.4)));
        // Unless stretched, the picture has been cut to the frame at 96 dots per inch: 45 × 19 mm
        // allow at most 170 × 71 pixels. A smaller picture keeps its size.
        b.addImage(S("QRImage1"), moldura, logo, logoEsticado);
    }

    const Linha &h = d.cabecalho;
    // Each entry becomes a head, named with "Rotulo" added, and a value cell below it. The boxes
    // touch: 96 + 38 = 134 and 134 + 36 = 170, so changing one width moves the start of the next.
    const struct
    {
        const char *nome;
        const char *rotulo;
        QString valor;
        qreal x, largura;
    } caixas[] = {
        {"usuario", "USUÁRIO", h.texto(S("USUARIO")), 96, 38},
        {"arquivo", "ARQUIVO", h.texto(S("ARQUIVO")), 134, 36},
        {"data", "DATA ", h.valor(S("DATAATUAL")).toDate().toString(S("dd/MM/yyyy")), 170, 20},
    };
    for (const auto &c : caixas) {
        Cabecalho(b, S(c.nome) + S("Rotulo"), QRectF(c.x, 0, c.largura, Cabeca), S(c.rotulo));
        Celula(b, S(c.nome), QRectF(c.x, Cabeca, c.largura, Linha_), c.valor);
    }
    Celula(b, S("clienteRotulo"), QRectF(50, 11, 20, Linha_), rotuloCliente, 7, true, Qt::AlignLeft,
           Cinza);
    Celula(b, S("cliente"), QRectF(70, 11, Largura - 70, Linha_), h.texto(S("NOMEPL")), 8);

    Element &titulo = b.addLabel(S("titulo"), QRectF(0, 22, 125, 6), Titulo);
    titulo.font = {S("Arial"), 11, true};
    // Stays empty until the callback below writes the time.
    Element &emitido = b.addLabel(S("emitido"), QRectF(125, 22, Largura - 125, 6), {});
    emitido.font.pointSize = 7;
    emitido.alignment = Qt::AlignRight | Qt::AlignVCenter;
    b.addLine(S("regua"), QPointF(0, 29.5), QPointF(Largura, 29.5)).penWidth = 0.3;
    // The clock is read when the band prints, so a report built earlier still carries its time of
    // issue. The label is looked up by name, which avoids keeping a reference to the element.
    b.setBeforePrint([](BandContext &c) {
        c.element(S("emitido"))->text =
            S("Emitido em  ") + QDateTime::currentDateTime().toString(S("dd/MM/yyyy hh:mm:ss"));
        return true;
    });
}

// `texto` is called each time the footer is about to print, so its result may differ from page to
// page. Whatever it captures has to live until printing ends.
void RodapePagina(report::Report &r, std::function<QString()> texto)
{
    Band &b = r.addBand(BandType::PageFooter, 7);
    b.addLine(S("regua"), QPointF(0, 0.5), QPointF(Largura, 0.5)).penWidth = 0.2;
    Element &e = b.addLabel(S("rodape"), QRectF(0, 1, Largura, 5), {});
    e.font.pointSize = 7;
    e.alignment = Qt::AlignCenter;
    b.setBeforePrint([texto = std::move(texto)](BandContext &c) {
        c.element(S("rodape"))->text = texto();
        return true;
    });
}

// Lays out the item row with empty values; PreencheAdicao supplies them.
void Adicao(Band &b, const QString &rotuloAdicao, const QString &rotuloNcm)
{
    Cabecalho(b, S("adicaoRotulo"), QRectF(0, 0, 25, Cabeca), rotuloAdicao);
    Cabecalho(b, S("ncmRotulo"), QRectF(25, 0, 35, Cabeca), rotuloNcm);
    Cabecalho(b, S("descricaoRotulo"), QRectF(60, 0, Largura - 60, Cabeca), S("DESCRIÇÃO"));
    Celula(b, S("adicao"), QRectF(0, Cabeca, 25, Linha_), {}, 9, true, Qt::AlignHCenter);
    Celula(b, S("ncm"), QRectF(25, Cabeca, 35, Linha_), {}, 9, true, Qt::AlignHCenter);
    // The description column runs from 60 to the right edge, and the text keeps 1 free on both
    // sides. It has no document until the band is filled.
    b.addRichText(S("descricao"), QRectF(61, Cabeca + 0.6, Largura - 62, Linha_), nullptr);
    // Heads, one row and a gap of 1 make 9.5.
    b.setHeight(Cabeca + Linha_ + 1);
}

// The band must come from Adicao: the description is looked up without the check that poe makes.
void PreencheAdicao(Band &b, const QString &numero, const Linha &item)
{
    poe(b, S("adicao"), numero);
    poe(b, S("ncm"), item.texto(S("NCM")));
    b.element(S("descricao"))->document = DocumentoDeTexto(item.texto(S("TEXTO")), 8);
}

// Stacks three blocks at fixed heights: the tariff data end at 13.5, the item data run from 15 to
// 23.5, and the figures used start at 25, with their notes ending at 41.6. A change to a row
// height or a top has to keep these from overlapping.
qreal InformacoesTec(Band &b)
{
    Faixa(b, S("tecFaixa"), 0, S("INFORMAÇÕES DA TEC"));
    const char *tec[] = {"II (%)",   "IPI (%)",  "PIS (%)", "COFINS (%)",
                         "ICMS (%)", "UNIDADE ", "NVE",     "TRAT. ADMINIST."};
    const qreal w8 = Largura / 8;
    for (int i = 0; i < 8; ++i) {
        // The number in the name is the only link to the field list in PreencheInformacoesTec, so
        // a column moved here must move there too.
        Cabecalho(b, S("tecRotulo%1").arg(i), QRectF(i * w8, 5, w8, Cabeca), S(tec[i]));
        Celula(b, S("tec%1").arg(i), QRectF(i * w8, 5 + Cabeca, w8, Linha_), {}, 8, false,
               Qt::AlignHCenter);
    }
    const qreal w5 = Largura / 5;
    const char *base[] = {"PESO (kg)", "QUANTIDADE", "ARMAZENAGEM (%)", "TRANSPORTE", "ACORDOS"};
    for (int i = 0; i < 5; ++i) {
        Cabecalho(b, S("baseRotulo%1").arg(i), QRectF(i * w5, 15, w5, Cabeca), S(base[i]));
        Celula(b, S("base%1").arg(i), QRectF(i * w5, 15 + Cabeca, w5, Linha_), {}, 8, false,
               Qt::AlignHCenter);
    }
    Faixa(b, S("calculoFaixa"), 25, S("INFORMAÇÕES UTILIZADAS NO CÁLCULO"));
    for (int i = 0; i < 5; ++i) {
        // These heads start empty because their unit depends on how each tax was given.
        Cabecalho(b, S("calculoRotulo%1").arg(i), QRectF(i * w5, 30, w5, Cabeca), {});
        Celula(b, S("calculo%1").arg(i), QRectF(i * w5, 30 + Cabeca, w5, Linha_), {}, 8, false,
               Qt::AlignHCenter);
        // Each column gets its note here; the fill function then decides which ones show.
        Element &nota = b.addLabel(S("nota%1").arg(i), QRectF(i * w5, 38.6, w5, 3),
                                   S("Dado fornecido pelo usuário"));
        nota.font.pointSize = 6;
        nota.font.italic = true;
        nota.alignment = Qt::AlignCenter;
    }
    b.setHeight(42);
    return 42;
}

// Rewrites heads, values and notes alike, so a band filled again for another item keeps nothing of
// the one before. The storage rate comes from the caller, not from the item.
void PreencheInformacoesTec(Band &b, const DadosEstimativa &d, const Linha &item,
                            double armazenagem)
{
    // Same order as the heads in InformacoesTec: position 0 is II and position 7 is the
    // administrative treatment.
    const char *tec[] = {"TECII",   "TECIPI",  "TECPIS", "TECCOFINS",
                         "TECICMS", "UNIDADE", "NVE",    "SECEX"};
    for (int i = 0; i < 8; ++i)
        poe(b, S("tec%1").arg(i), item.texto(S(tec[i])));

    poe(b, S("base0"), calculo::textoPeso(item.num(S("PESO")), d.separadores));
    // Shown without decimals, so 2.6 reads as 3.
    poe(b, S("base1"), calculo::textoNumero(item.num(S("QTDE")), 0, d.separadores));
    poe(b, S("base2"), calculo::textoTaxaArmazenagem(armazenagem, d.separadores));
    const char *transportes[] = {"AÉREO", "MARÍTMO", "TERRESTRE"};
    const int transporte = item.inteiro(S("TRANSPTIPO"));
    // An index outside the list leaves the cell blank instead of reading past the array.
    poe(b, S("base3"), transporte >= 0 && transporte <= 2 ? S(transportes[transporte]) : QString());
    const char *acordos[] = {"ALADI (%)", "MERCOSUL (%)", "SGPC (%)", "GATT/OMC (%)"};
    const int acordo = item.inteiro(S("ACORDO"));
    // Agreements count from 1, hence the minus one below: 2 picks "MERCOSUL (%)". Other values, 0
    // among them, restore the neutral head and blank the margin.
    const bool temAcordo = acordo >= 1 && acordo <= 4;
    poe(b, S("baseRotulo4"), temAcordo ? S(acordos[acordo - 1]) : S("ACORDOS"));
    poe(b, S("base4"), temAcordo ? d.valor(item.num(S("MARGEM"))) : QString());

    // The head of each tax follows how it was given; "Dado fornecido pelo usuário" marks what
    // the user typed instead of the tariff's rate.
    const struct
    {
        const char *nome;
        const char *tipo;
        const char *perc;
    } tributos[] = {{"II", "TIPOII", "PERCII"},
                    {"IPI", "TIPOIPI", "PERCIPI"},
                    {"PIS", "TIPOPIS", "PERCPIS"},
                    {"COFINS", "TIPOCOFINS", "PERCCOFINS"}};
    // Indexed by tax type: 0 and 1 are rates, 2 is an amount, 3 an amount per unit and 4 immunity.
    // An IPI of type 3 is headed "IPI (R$ / UN)".
    const char *sufixos[] = {" (%)", " (%)", " (R$)", " (R$ / UN)", " (IMUNE)"};
    for (int i = 0; i < 4; ++i) {
        const int tipo = item.inteiro(S(tributos[i].tipo));
        // Guards the index into the suffixes; an unknown type is headed as a percentage.
        const bool conhecido = tipo >= 0 && tipo <= 4;
        poe(b, S("calculoRotulo%1").arg(i),
            S(tributos[i].nome) + S(conhecido ? sufixos[tipo] : " (%)"));
        poe(b, S("calculo%1").arg(i), d.valor(item.num(S(tributos[i].perc))));
        // Set both ways, so a note hidden for one item comes back for the next when needed.
        mostra(b, S("nota%1").arg(i), tipo != 0);
    }
    // ICMS has its own numbering: immunity is 1 here, not 4 as for the other taxes.
    const bool icmsImune = item.inteiro(S("TIPOICMS")) == 1;
    poe(b, S("calculoRotulo4"), icmsImune ? S("ICMS (IMUNE)") : S("ICMS (%)"));
    poe(b, S("calculo4"), d.valor(item.num(S("PERCICMS"))));
    // The ICMS note shows whatever its type is.
    mostra(b, S("nota4"), true);
}

// Lays out two blocks side by side from `top` and returns the height they take. The band's own
// height is left to the caller.
qreal Cotacoes(Band &b, qreal top, bool comQuantidade)
{
    const qreal meio = Largura / 2;
    // Only the left edge and the width of these two boxes are used, so their height of 0 does no
    // harm.
    const QRectF esquerda(0, top, meio - 2, 0);
    const QRectF direita(meio + 2, top, meio - 2, 0);
    Celula(b, S("cotacoesFaixa"), QRectF(esquerda.left(), top, esquerda.width(), Linha_),
           S("COTAÇÕES"), 8, true, Qt::AlignLeft, QColor(200, 200, 200));
    Celula(b, S("outrasFaixa"), QRectF(direita.left(), top, direita.width(), Linha_),
           S("OUTRAS INFORMAÇÕES"), 8, true, Qt::AlignLeft, QColor(200, 200, 200));
    const qreal rotulo = 58;
    // Row n lies below the title bar, hence n + 1. Each row makes a caption, named with "Rotulo"
    // added, and a value cell, and each of the two has its own frame.
    const auto linha = [&](const QRectF &caixa, const QString &nome, int n, const QString &texto) {
        const qreal y = top + Linha_ * (n + 1);
        Celula(b, nome + S("Rotulo"), QRectF(caixa.left(), y, rotulo, Linha_), texto, 7, true,
               Qt::AlignLeft, Cinza);
        Celula(b, nome, QRectF(caixa.left() + rotulo, y, caixa.width() - rotulo, Linha_), {}, 8,
               false, Qt::AlignRight);
    };
    linha(esquerda, S("dataCotacao"), 0, S("DATA DA COTAÇÃO"));
    linha(esquerda, S("dolar"), 1, S("DOLAR DOS ESTADOS UNIDOS (220)"));
    // The caption is filled later, since it depends on the worksheet's other currency.
    linha(esquerda, S("moedaMe"), 2, {});
    // Counting the rows closes the gap when the quantity is left out: the insurance is in row 2
    // with it and in row 1 without.
    int n = 0;
    linha(direita, S("moedaCorrente"), n++, S("MOEDA CORRENTE"));
    if (comQuantidade)
        linha(direita, S("quantidade"), n++, S("QUANTIDADE DE ADIÇÕES"));
    linha(direita, S("seguro"), n++, S("CÁLCULO DO  SEGURO"));
    linha(direita, S("impostosSobre"), n++, S("IMPOSTOS CALCULADOS SOBRE"));
    // The left block has three rows and the right one three or four, so the taller one decides.
    // With the title bar this gives 18, or 22.5 with the quantity.
    return Linha_ * (qMax(n, 3) + 1);
}

void PreencheCotacoes(Band &b, const DadosEstimativa &d, bool linhaMe, const QString &quantidade)
{
    poe(b, S("dataCotacao"), QuadrosEstimativa::DataCotacao(d));
    poe(b, S("dolar"), d.cotacao(d.cabecalho.num(S("COTACAOUSD"))));
    poe(b, S("moedaMeRotulo"), QuadrosEstimativa::MoedaMe(d));
    poe(b, S("moedaMe"), d.cotacao(d.cabecalho.num(S("COTACAOME"))));
    // The row is hidden through four elements, the caption, the value and the frame of each.
    // Missing one would leave an empty box on the page.
    for (const char *nome :
         {"moedaMeRotulo", "moedaMe", "moedaMeRotulo_moldura", "moedaMe_moldura"})
        mostra(b, S(nome), linhaMe);
    poe(b, S("moedaCorrente"), S("REAL (790)"));
    poe(b, S("quantidade"), quantidade);
    poe(b, S("seguro"), QuadrosEstimativa::CalculoSeguro(d));
    poe(b, S("impostosSobre"), QuadrosEstimativa::ImpostosSobre(d));
}

// The captions must follow the order and number of Quadro::linhas, because Quadro() takes them by
// position. Only positions 20 and 22, the expenses and the total, come from the caller.
QStringList RotulosQuadro(const QString &desp, const QString &total)
{
    return {S("FOB"),
            S("FRETE"),
            S("SEGURO"),
            S("CIF"),
            S("CAPATAZIA"),
            S("CIF + CAPATAZIA"),
            S("BASE II"),
            S("II"),
            S("BASE IPI"),
            S("IPI"),
            S("BASE PIS E COFINS"),
            S("PIS"),
            S("COFINS"),
            S("BASE ICMS"),
            S("ICMS"),
            S("II + IPI + PIS + COFINS + ICMS"),
            S("MULTA"),
            S("ARMAZENAGEM"),
            S("AFRMM"),
            S("SISCOMEX"),
            desp,
            S("OUTROS DÉBITOS"),
            total};
}

// Draws the value table with empty cells, one row per entry of Quadro::linhas, and returns its
// height without setting the band's. PreencheQuadro fills it.
qreal Quadro(Band &b, qreal top, const QStringList &rotulos, const QString &swift)
{
    Faixa(b, S("quadroFaixa"), top, S("QUADRO GERAL DE VALORES"));
    const QString cabecas[] = {S("DESCRIÇÃO"), S("MOEDA 790"), S("MOEDA 220"), S("MOEDA ") + swift,
                               S("(%) DO TOTAL")};
    const qreal cabeca = top + Linha_;
    // Colunas holds six edges for five columns, so a width is the distance to the next edge: 58
    // for the description, then 91 - 58 = 33 for reais.
    for (int c = 0; c < 5; ++c)
        Cabecalho(b, S("quadroCabeca%1").arg(c),
                  QRectF(Colunas[c], cabeca, Colunas[c + 1] - Colunas[c], Cabeca), cabecas[c]);
    const char *sufixos[] = {"_br", "_usd", "_me", "_perc"};
    for (int l = 0; l < int(calculo::Quadro::linhas.size()); ++l) {
        // Rows are 4.2 high here instead of Linha_. With `top` at 0, row 2 starts at 4.5 + 4 + 8.4
        // = 16.9.
        const qreal y = cabeca + Cabeca + l * 4.2;
        // The cell names grow from the row's own name, such as "q_fob" and "q_fob_br".
        // PreencheQuadro builds them the same way, so the prefix and the suffixes must change in
        // both places.
        const QString nome = S("q_") + S(calculo::Quadro::linhas[size_t(l)].nome);
        const bool total = l == int(calculo::Quadro::linhas.size()) - 1;
        // value() gives an empty caption when the list is too short, where plain indexing would go
        // out of range.
        Celula(b, nome, QRectF(0, y, Colunas[1], 4.2), rotulos.value(l), 7, total, Qt::AlignLeft,
               total ? Cinza : QColor());
        for (int c = 0; c < 4; ++c)
            Celula(b, nome + S(sufixos[c]),
                   QRectF(Colunas[c + 1], y, Colunas[c + 2] - Colunas[c + 1], 4.2), {}, 7.5, total,
                   Qt::AlignRight, total ? Cinza : QColor());
    }
    // With 23 rows this is 4.5 + 4 + 96.6 = 105.1, so adding a row to Quadro::linhas makes the
    // table taller by 4.2.
    return Linha_ + Cabeca + 4.2 * qreal(calculo::Quadro::linhas.size());
}

// Row l of `tabela` must belong to row l of Quadro::linhas, and `tabela` must not have more rows
// than it.
void PreencheQuadro(Band &b, const QuadrosEstimativa::Tabela &tabela)
{
    for (size_t l = 0; l < tabela.size(); ++l) {
        const QString nome = S("q_") + S(calculo::Quadro::linhas[l].nome);
        poe(b, nome + S("_br"), tabela[l].br);
        poe(b, nome + S("_usd"), tabela[l].usd);
        poe(b, nome + S("_me"), tabela[l].me);
        poe(b, nome + S("_perc"), tabela[l].perc);
    }
}

// Makes a group out of a header with titles, a detail row for each debit and a footer with the
// totals. `d` is kept by reference in the formatter and in the footer callback, so it must outlive
// the printing of the report.
void Debitos(report::Report &r, const DadosEstimativa &d, bool novaPagina,
             std::function<calculo::Valor()> totais)
{
    report::Group &grupo = r.addGroup(S("Planilha"));
    Band &cabeca = grupo.header();
    cabeca.setHeight(4 + Linha_ + Cabeca);
    cabeca.setStartsNewPage(novaPagina);
    Faixa(cabeca, S("debitosFaixa"), 4, S("OUTROS DÉBITOS"));
    // There is no percentage column here, so the description runs up to 91 and the three
    // currencies take the rest.
    const qreal colunas[] = {0, 91, 124, 157, Largura};
    const QString cabecas[] = {S("DESCRIÇÃO"), S("MOEDA 790"), S("MOEDA 220"),
                               S("MOEDA ") + d.swift()};
    for (int c = 0; c < 4; ++c)
        Cabecalho(cabeca, S("debitosCabeca%1").arg(c),
                  QRectF(colunas[c], 4 + Linha_, colunas[c + 1] - colunas[c], Cabeca), cabecas[c]);

    Band &linha = r.addBand(BandType::Detail, Linha_);
    // Formats a field's value when it prints. A value that cannot be converted to a number counts
    // as 0.
    const auto dinheiro = [&d](const QVariant &v) { return d.valor(v.toDouble()); };
    Element &descricao = linha.addField(
        S("Descricao"), QRectF(Folga, 0, colunas[1] - 2 * Folga, Linha_), S("Descricao"));
    // A long description wraps. Aligning it and the amounts to the top keeps them level on its
    // first line.
    descricao.wordWrap = true;
    descricao.font.pointSize = 8;
    descricao.alignment = Qt::AlignLeft | Qt::AlignTop;
    const char *valores[] = {"ValorBR", "ValorUSD", "ValorME"};
    for (int c = 0; c < 3; ++c) {
        // Amount c goes into column c + 1, after the description, so the order of the names fixes
        // the order of the currencies.
        Element &e = linha.addField(
            S(valores[c]),
            QRectF(colunas[c + 1] + Folga, 0, colunas[c + 2] - colunas[c + 1] - 2 * Folga, Linha_),
            S(valores[c]), dinheiro);
        e.font.pointSize = 8;
        e.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    // The rule is at the top of each row, so rows are parted from the one above, and the thicker
    // rule of the footer closes the last.
    linha.addLine(S("regua"), QPointF(0, 0), QPointF(Largura, 0)).penWidth = 0.1;

    Band &pe = grupo.footer();
    pe.setHeight(Linha_ + 1);
    pe.addLine(S("regua"), QPointF(0, 0), QPointF(Largura, 0)).penWidth = 0.3;
    Element &rotulo = pe.addLabel(S("totalRotulo"), QRectF(0, 0.5, colunas[1] - Folga, Linha_),
                                  S("TOTAL DE DÉBITOS:"));
    rotulo.font.bold = true;
    rotulo.font.pointSize = 8;
    rotulo.alignment = Qt::AlignRight | Qt::AlignVCenter;
    const char *totaisNomes[] = {"totalBR", "totalUSD", "totalME"};
    for (int c = 0; c < 3; ++c) {
        // Empty until the callback below fills it; the names must match the ones used there.
        Element &e = pe.addLabel(S(totaisNomes[c]),
                                 QRectF(colunas[c + 1] + Folga, 0.5,
                                        colunas[c + 2] - colunas[c + 1] - 2 * Folga, Linha_),
                                 {});
        e.font.bold = true;
        e.font.pointSize = 8;
        e.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    // The totals are asked for when the footer is about to print, so they can include what was
    // added up while the rows printed. `totais` is moved into the callback, but what it captures
    // stays in the caller's care.
    pe.setBeforePrint([&d, totais = std::move(totais)](BandContext &c) {
        const calculo::Valor t = totais();
        c.element(S("totalBR"))->text = d.valor(t.br);
        c.element(S("totalUSD"))->text = d.valor(t.usd);
        c.element(S("totalME"))->text = d.valor(t.me);
        return true;
    });
}

// The comment is read from the worksheet header when the report is built, so a later change to it
// does not reach this band. The height allows a gap of 4, the title bar and 6 for the text.
void Comentarios(report::Report &r, const DadosEstimativa &d)
{
    Band &b = r.addBand(BandType::Summary, 4 + Linha_ + 6);
    Faixa(b, S("comentariosFaixa"), 4, S("COMENTÁRIOS SOBRE A PLANILHA"));
    b.addRichText(S("OBS"), QRectF(Folga, 4 + Linha_ + 1, Largura - 2 * Folga, 5),
                  DocumentoDeTexto(d.cabecalho.texto(S("OBS")), 9));
    // A comment of blanks and line breaks is no comment.
    b.setEnabled(!d.cabecalho.texto(S("OBS")).trimmed().isEmpty());
}

} // namespace BandasEstimativa
