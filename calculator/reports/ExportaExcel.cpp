/*
 * Exports the open worksheet to a spreadsheet: GeraXls checks that it has a file name, calculates,
 * fills a template and lets the user save it. Exportacao does the filling, writing formatted texts
 * by row and column into the blocks that ExcelTools draws. The two must agree on every position,
 * since nothing is looked up by caption. GeraXls turns failures into a message and a Resultado,
 * while Preenche lets them through to its caller.
 */
#include "calculator/reports/ExportaExcel.h"

#include "calculator/Ampulheta.h"
#include "calculator/Dravik.h"
#include "calculator/calculo/Arredondamento.h"
#include "calculator/reports/DadosEstimativa.h"
#include "calculator/reports/ExcelTools.h"
#include "calculator/reports/QuadrosEstimativa.h"
#include "calculator/uDMCalculo.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"

#include <QDate>
#include <exception>

using calculo::R;
using calculo::Valor;

namespace ExportaExcel {

namespace {

QString S(const char *texto)
{
    return QString::fromUtf8(texto);
}

const QString AvisoArquivo = S("ATENÇÃO!!!\r\n\r\nO Arquivo será gerado com o nome selecionado no "
                               "CAMPO \r\nARQUIVO. Por tanto este campo nao deve ficar em branco.");

// Writes the worksheet into the sheet, block by block.
class Exportacao
{
public:
    // The sheet and the data are held by reference and must outlive this object. The debit totals
    // are summed once here and formatted only when written.
    Exportacao(ExcelTools &excel, const DadosEstimativa &d)
        : m_excel(excel), m_d(d), m_swift(d.swift())
    {
        m_debitos = {d.somaDebitos(S("ValorBR")), d.somaDebitos(S("ValorUSD")),
                     d.somaDebitos(S("ValorME")), 0};
    }

    void preenche();

private:
    void poe(const QString &texto, int linha, int coluna)
    {
        m_excel.Db2Excel(texto, linha, coluna);
    }
    QString dinheiro(double v) const { return m_d.valor(v); }
    void cabecalho();
    void totais(int linha);
    void adicao(const Linha &item, int r);
    void debitos(int linha);

    ExcelTools &m_excel;
    const DadosEstimativa &m_d;
    const QString m_swift;
    Valor m_debitos; // unrounded sums
};

void Exportacao::cabecalho()
{
    const Linha &h = m_d.cabecalho;
    poe(h.texto(S("NOMEPL")), 1, 3);
    poe(h.texto(S("USUARIO")), 2, 3);
    poe(h.valor(S("DATAATUAL")).toDate().toString(S("dd/MM/yyyy")), 2, 11);
    poe(h.valor(S("MOEDA")).toDate().toString(S("dd/MM/yyyy")), 5, 5);
    poe(S("%1 (220)").arg(m_d.descricaoDolar), 6, 2);
    poe(m_d.cotacao(h.num(S("COTACAOUSD"))), 6, 5);
    if (!m_swift.isEmpty()) {
        poe(S("%1 (%2)").arg(m_d.descricaoMe, m_swift), 7, 2);
        poe(m_d.cotacao(h.num(S("COTACAOME"))), 7, 5);
    }
    // The total weight; a single-addition worksheet that keeps it only in its addition shows
    // that.
    const double peso = h.num(S("PESO")) != 0 ? h.num(S("PESO")) : m_d.soma(S("PESO"));
    poe(calculo::textoNumero(R(peso), 7, m_d.separadores), 10, 5);
    // Padded with zeros to four digits: 3 additions show as 0003.
    poe(QStringLiteral("%1").arg(m_d.itens.size(), 4, 10, QLatin1Char('0')), 11, 5);
    poe(S("REAL (790)"), 12, 5);
    const char *seguros[] = {"VALOR", "% FOB", "% FOB + FRETE"};
    const int seguro = h.inteiro(S("SEGUROVAL"));
    // A code outside the list leaves its cell blank rather than reading past the array; the
    // transport and agreement codes of an addition are treated alike.
    if (seguro >= 0 && seguro <= 2)
        poe(S(seguros[seguro]), 13, 5);
    poe(m_d.cifCapatazia() ? S("CIF + CAPATAZIA") : S("CIF"), 14, 5);
}

// The worksheet's totals, as the summary page shows them.
void Exportacao::totais(int linha)
{
    const calculo::Quadro &q = m_d.resumo.quadro;
    // Each entry of linhas points to a member of the grid, and its index alone decides the row.
    // The order must match the captions of TabelaValores.
    for (size_t i = 0; i < calculo::Quadro::linhas.size(); ++i) {
        const calculo::Quadro::Linha &l = calculo::Quadro::linhas[i];
        const Valor &v = q.*l.valor;
        const int r = linha + int(i);
        poe(dinheiro(v.br), r, 5);
        poe(dinheiro(v.usd), r, 7);
        const bool total = i + 1 == calculo::Quadro::linhas.size();
        if (!m_swift.isEmpty())
            poe(m_d.resumo.mostraMe ? dinheiro(v.me) : QString(), r, 9);
        else if (total)
            poe(QString(), r, 9);
        if (l.temPercentual)
            poe(dinheiro(v.perc), r, m_swift.isEmpty() ? 9 : 11);
    }
}

void Exportacao::adicao(const Linha &item, int r)
{
    const auto &sep = m_d.separadores;

    // The offsets count from the band above the addition's title. For r = 41 the NCM is in row 44,
    // the tariff rates in 49, the base in 51 and 53, and the first value in 56.
    poe(item.texto(S("NCM")), r + 3, 2);
    poe(item.texto(S("TEXTO")), r + 3, 3);
    const char *tec[] = {"TECII", "TECIPI", "TECPIS", "TECCOFINS", "TECICMS", "UNIDADE"};
    for (int c = 0; c < 6; ++c)
        poe(item.texto(S(tec[c])), r + 8, 3 + c);
    poe(item.texto(S("NVE")), r + 8, 10);
    poe(item.texto(S("SECEX")), r + 8, 11);
    poe(calculo::textoCotacao(item.num(S("PESO")), sep), r + 10, 3);
    poe(calculo::textoNumero(item.num(S("QTDE")), 0, sep), r + 10, 5);
    poe(calculo::textoCotacao(item.num(S("ARM")), sep), r + 10, 7);
    const char *transportes[] = {"AÉREO", "MARÍTIMO", "TERRESTRE"};
    const int transporte = item.inteiro(S("TRANSPTIPO"));
    if (transporte >= 0 && transporte <= 2)
        poe(S(transportes[transporte]), r + 10, 9);
    const char *acordos[] = {"NENHUM", "ALADI", "MERCOSUL", "SGPC", "GATT/OMC"};
    const int acordo = item.inteiro(S("ACORDO"));
    if (acordo >= 0 && acordo <= 4)
        poe(S(acordos[acordo]), r + 10, 11);
    const char *percs[] = {"PERCII", "PERCIPI", "PERCPIS", "PERCCOFINS", "PERCICMS"};
    for (int c = 0; c < 5; ++c)
        poe(dinheiro(item.num(S(percs[c]))), r + 12, 3 + 2 * c);

    // The value rows carry the estimate's figures, which are the form's: reais in E, dollars in
    // G, the other currency in I (with one) and the percentage in K (in I without one), an empty
    // text where a row has no percentage.
    const QuadrosEstimativa::Tabela t = m_d.tipo == TipoPlanilha::AdicoesMultiplas
                                            ? QuadrosEstimativa::Item(m_d, item)
                                            : QuadrosEstimativa::Unica(m_d);
    // Row r + 15 is the first below the table's title at r + 13 and its heads at r + 14.
    for (size_t i = 0; i < t.size(); ++i) {
        const int linha = r + 15 + int(i);
        poe(t[i].br, linha, 5);
        poe(t[i].usd, linha, 7);
        if (!m_swift.isEmpty())
            poe(t[i].me, linha, 9);
        poe(t[i].perc, linha, m_swift.isEmpty() ? 9 : 11);
    }
}

void Exportacao::debitos(int linha)
{
    // The frame is drawn for the same number of debits as the loop below writes, so r ends on the
    // row of the total's caption.
    m_excel.ExcelDebitos(linha, int(m_d.debitos.size()), m_swift);
    int r = linha + 2;
    for (const Linha &debito : m_d.debitos) {
        poe(debito.texto(S("Descricao")), r, 2);
        poe(dinheiro(debito.num(S("ValorBR"))), r, 5);
        poe(dinheiro(debito.num(S("ValorUSD"))), r, 6);
        if (!m_swift.isEmpty())
            poe(dinheiro(debito.num(S("ValorME"))), r, 7);
        ++r;
    }
    // The totals stand under their caption whatever their sum.
    poe(dinheiro(m_debitos.br), r, 5);
    poe(dinheiro(m_debitos.usd), r, 6);
    if (!m_swift.isEmpty())
        poe(dinheiro(m_debitos.me), r, 7);
}

void Exportacao::preenche()
{
    const bool multipla = m_d.tipo == TipoPlanilha::AdicoesMultiplas;
    const int n = int(m_d.itens.size());
    cabecalho();
    // Draws the captions for the figures written below. Its count decides whether a totals table
    // exists, so it has to agree with the test on n that follows.
    m_excel.ExcelQuadroGeral(15, multipla ? n : 1, m_swift);
    int primeira = 15;
    if (multipla && n > 1) {
        totais(18);
        // The totals table pushes the first addition from row 15 to 41. With 3 additions the
        // blocks start at 41, 79 and 117.
        primeira = 41;
    }
    int blocos = 0;
    for (const Linha &item : m_d.itens) {
        adicao(item, primeira + 38 * blocos);
        ++blocos;
    }
    // Empties the template's own area for debits, since they are listed below the additions. It
    // runs after ExcelQuadroGeral, which writes a currency head into L5, inside this range.
    m_excel.ExcelLimpa(S("G4"), S("L14"));
    // Leaves three empty rows after the last block: 3 additions end at row 154 and the debits
    // start at 158. Without debits no table is drawn.
    if (!m_d.debitos.isEmpty())
        debitos(primeira + 38 * blocos + 3);
}

} // namespace

void Preenche(ExcelTools &excel, const DadosEstimativa &d)
{
    Exportacao(excel, d).preenche();
}

Resultado GeraXls(TdmCalculo &dm, TipoPlanilha tipo, QWidget *parent)
{
    try {
        // With no worksheet open the name counts as empty, so the user gets the same warning and
        // nothing is calculated.
        const QString arquivo =
            dm.tbPlanilhaAtu().isEmpty()
                ? QString()
                : dm.tbPlanilhaAtu().field(QStringLiteral("ARQUIVO")).asString().trimmed();
        if (arquivo.isEmpty()) {
            Dialogs::warning(parent, kTituloAplicacao, AvisoArquivo);
            return Resultado::SemArquivo;
        }
        // The inner block ends before FechaExcel, so ampulheta is gone by the time the save dialog
        // opens. The calculation comes before AbreExcel: if it throws, no sheet has been built.
        ExcelTools excel;
        {
            Ampulheta ampulheta;
            const DadosEstimativa d = CalculaEstimativa(dm, tipo);
            excel.AbreExcel(QStringLiteral("dvk1"));
            Preenche(excel, d);
        }
        const QString gravado = excel.FechaExcel(arquivo, parent);
        return gravado.isEmpty() ? Resultado::Cancelado : Resultado::Gerado;
    } catch (const TecError &e) {
        // A TecError already has a message meant for the user and is shown as it is; other
        // exceptions get an introduction in front of their text.
        Dialogs::critical(parent, kTituloAplicacao, e.message());
    } catch (const std::exception &e) {
        Dialogs::critical(parent, kTituloAplicacao,
                          S("Não foi possível gerar a planilha: ") +
                              QString::fromLocal8Bit(e.what()));
    }
    // Reached only after one of the handlers has shown its message.
    return Resultado::Falhou;
}

} // namespace ExportaExcel
