/*
 * Builds the export's sheet in memory from code, with no template file to read, and saves it as a
 * workbook. The free functions draw the fixed parts (header area, addition block, value table) at
 * a given row, and both Modelo and the member functions place them. An ExcelTools has a sheet only
 * between AbreExcel and FechaExcel; the writing calls throw a TecError outside that span. The
 * blocks carry captions only: the figures are written later by cell position, so the row counts
 * here are a contract with the code that fills them.
 */
#include "calculator/reports/ExcelTools.h"

#include "calculator/Tools.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>

using sheet::Range;
using sheet::SheetModel;

const QString ExcelTools::Extensao = QStringLiteral(".xlsx");
const QString ExcelTools::Filtro = QStringLiteral("Arquivos do Excel (*.xlsx)");

namespace {

QString S(const char *texto)
{
    return QString::fromUtf8(texto);
}

// Builds a cell name from one letter and a row counted from 1, as 'L' and 14 give "L14". Columns
// past Z cannot be named this way.
QString celula(char coluna, int linha)
{
    return QChar::fromLatin1(coluna) + QString::number(linha);
}

// Merges the rectangle and writes the text into its top left cell.
void mescla(SheetModel &m, char de, int primeira, char ate, int ultima, const QString &texto = {})
{
    m.merge(Range::fromNames(celula(de, primeira), celula(ate, ultima)));
    // The letter becomes a column number counted from 1, so 'C' gives 3. An empty text is not
    // written, which leaves whatever the cell already has.
    if (!texto.isEmpty())
        m.setText(primeira, de - 'A' + 1, texto);
}

void escreve(SheetModel &m, char coluna, int linha, const QString &texto)
{
    m.setText(linha, coluna - 'A' + 1, texto);
}

// Arial 8, thin borders, text: the look of the templates' labelled areas.
sheet::CellFormat Moldura()
{
    sheet::CellFormat f;
    f.fontName = S("Arial");
    f.fontSize = 8;
    f.borderColor = Qt::black;
    f.text = true;
    f.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    f.wrap = true;
    return f;
}

// The header area over columns B to L, column A hidden: rows 1 to 14, or with `desce` its rows
// 4 to 14 that many rows lower; `moeda` labels the dollar's quotation.
SheetModel Cabecalho(int desce, const QString &moeda)
{
    SheetModel m(S("ESTIMATIVA"));
    m.setColumnWidth(1, 1, 0.5);
    m.setColumnHidden(1, true);
    // Excel's standard width, which the file stores as 9.14 characters with the cell padding:
    // columns B to L then fill the width of the A4 page.
    m.setColumnWidth(2, 16384, 8.43);
    // What the exports write below the header area takes the header's font.
    sheet::CellFormat arial;
    arial.fontName = S("Arial");
    arial.fontSize = 8;
    arial.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The format goes on whole columns, up to 16384, the last one a worksheet has, so rows that an
    // export adds later need no format of their own.
    m.setColumnFormat(2, 16384, arial);
    sheet::PageSetup &p = m.pageSetup();
    p.landscape = false;
    p.a4 = true;
    p.scale = 100;
    p.left = 0.2;
    p.right = 0.24;
    p.top = 0.52;
    p.bottom = 0.64;
    p.printGridlines = false;

    // Rows 1 and 2 stay in place; the merged band at row 3 grows by d rows and everything from row
    // 4 moves down with it.
    const int d = desce;
    m.setFormat(Range::fromNames(S("B1"), celula('L', 14 + d)), Moldura());
    escreve(m, 'B', 1, S("CLIENTE : "));
    mescla(m, 'C', 1, 'L', 1);
    escreve(m, 'B', 2, S("USUARIO : "));
    mescla(m, 'C', 2, 'I', 2);
    escreve(m, 'J', 2, S("DATA : "));
    mescla(m, 'K', 2, 'L', 2);
    mescla(m, 'B', 3, 'L', 3 + d);
    mescla(m, 'B', 4 + d, 'F', 4 + d, S("COTAÇÕES"));
    mescla(m, 'G', 4 + d, 'G', 14 + d);
    mescla(m, 'H', 4 + d, 'L', 4 + d, S("OUTROS DÉBITOS"));
    mescla(m, 'B', 5 + d, 'D', 5 + d, S("DATA"));
    mescla(m, 'H', 5 + d, 'I', 5 + d, S("DESCRIÇÃO"));
    escreve(m, 'J', 5 + d, S("MOEDA 790"));
    escreve(m, 'K', 5 + d, S("MOEDA 220"));
    mescla(m, 'B', 6 + d, 'D', 6 + d, moeda);
    mescla(m, 'B', 7 + d, 'D', 7 + d);
    mescla(m, 'B', 8 + d, 'F', 8 + d);
    mescla(m, 'B', 9 + d, 'F', 9 + d, S("OUTRAS INFORMAÇÕES"));
    const char *esquerda[] = {"PESO TOTAL", "QUANTIDADE DE ADIÇÕES", "MOEDA CORRENTE",
                              "CÁLCULO DO SEGURO", "IMPOSTOS CALCULADOS SOBRE"};
    // The five captions take rows 10 to 14, plus d. The export writes their values beside them in
    // column E.
    for (int i = 0; i < 5; ++i)
        mescla(m, 'B', 10 + i + d, 'D', 10 + i + d, S(esquerda[i]));
    for (int linha = 5; linha <= 14; ++linha) {
        // Rows 8 and 9 are already merged from B to F, so merging E with F there would overlap
        // those ranges.
        if (linha != 8 && linha != 9)
            mescla(m, 'E', linha + d, 'F', linha + d);
        if (linha >= 6)
            mescla(m, 'H', linha + d, 'I', linha + d);
    }
    escreve(m, 'H', 14 + d, S("TOTAL DE DÉBITOS"));
    return m;
}

// The value rows shared by the totals block and the addition blocks.
const char *const RotulosValores[] = {"FOB",
                                      "FRETE",
                                      "SEGURO",
                                      "CIF",
                                      "CAPATAZIA",
                                      "CIF + CAPATAZIA",
                                      "BASE II",
                                      "II",
                                      "BASE IPI",
                                      "IPI",
                                      "BASE PIS / COFINS",
                                      "PIS",
                                      "COFINS",
                                      "BASE ICMS",
                                      "ICMS",
                                      "II + IPI + PIS + COFINS + ICMS",
                                      "MULTA",
                                      "ARMAZENAGEM",
                                      "AFRMM",
                                      "SISCOMEX",
                                      "DESP. ADUANEIRAS",
                                      "OUTROS DEBITOS"};

// A band across B to L.
void Faixa(SheetModel &m, int linha, const QString &texto = {})
{
    mescla(m, 'B', linha, 'L', linha, texto);
}

// A row of the value tables: B:D, E:F, G:H, I:J and K:L.
void ColunasValores(SheetModel &m, int linha)
{
    // Five merged groups of columns. A value goes into the left cell of its group, so the writable
    // columns are 2, 5, 7, 9 and 11.
    for (const auto &[de, ate] :
         {std::pair{'B', 'D'}, {'E', 'F'}, {'G', 'H'}, {'I', 'J'}, {'K', 'L'}})
        mescla(m, de, linha, ate, linha);
}

// A value table from `linha`: its title, heads and rows, the last captioned `total`; the third
// and fourth heads follow the other currency `moeda`.
void TabelaValores(SheetModel &m, int linha, const QString &moeda, const QString &total)
{
    Faixa(m, linha, S("QUADRO  GERAL DE VALORES"));
    // The heads are one row below the title, the 22 captions follow, and the total ends the table
    // at linha + 24. From row 16 that is heads in 17, captions in 18 to 39 and the total in 40.
    const int cabecas = linha + 1;
    ColunasValores(m, cabecas);
    escreve(m, 'B', cabecas, S("DESCRIÇÃO"));
    escreve(m, 'E', cabecas, S("MOEDA 790"));
    escreve(m, 'G', cabecas, S("MOEDA 220"));
    escreve(m, 'I', cabecas, moeda.isEmpty() ? S("(%) DO TOTAL") : S("MOEDA ") + moeda);
    escreve(m, 'K', cabecas, moeda.isEmpty() ? QString() : S("(%) DO TOTAL"));
    int r = cabecas + 1;
    for (const char *rotulo : RotulosValores) {
        ColunasValores(m, r);
        escreve(m, 'B', r++, S(rotulo));
    }
    ColunasValores(m, r);
    escreve(m, 'B', r, total);
}

// An addition's title in row `linha`, then its NCM and description over `descricao` rows, the
// tariff's rates and the base of the calculation. Returns its last row.
int BlocoAdicao(SheetModel &m, int linha, const QString &titulo, int descricao)
{
    Faixa(m, linha, titulo);
    // The block takes descricao + 8 rows: title, heads, the description rows, two rows of tariff
    // rates and four rows for the base. With linha 19 and descricao 3 the rates start at row 24,
    // the base at row 26 less 3, which is 23 plus 3 rows, and the last row is linha + descricao +
    // 7.
    int r = linha + 1;
    mescla(m, 'C', r, 'L', r, S("DESCRIÇÃO"));
    escreve(m, 'B', r, S("NCM / SH"));
    // NCM and description are each one merged cell over all the description rows, so a long text
    // has room to wrap without moving the rows below.
    mescla(m, 'B', r + 1, 'B', r + descricao);
    mescla(m, 'C', r + 1, 'L', r + descricao);

    r += descricao + 1;
    mescla(m, 'B', r, 'B', r + 1);
    for (int l : {r, r + 1}) {
        mescla(m, 'H', l, 'I', l);
        mescla(m, 'K', l, 'L', l);
    }
    const char *tec[] = {"TEC",        "II (%)",   "IPI (%)",          "PIS (%)",
                         "COFINS (%)", "ICMS (%)", "UNIDADE DE MEDIDA"};
    // Seven captions fill B to H. H is merged with I, which is why the next caption goes into J
    // and the last into K.
    for (int c = 0; c < 7; ++c)
        escreve(m, char('B' + c), r, S(tec[c]));
    escreve(m, 'J', r, S("NVE"));
    escreve(m, 'K', r, S("TRAT. ADMINISTRAT"));

    r += 2;
    mescla(m, 'B', r, 'B', r + 3);
    for (int l = r; l <= r + 3; ++l) {
        for (const auto &[de, ate] :
             {std::pair{'C', 'D'}, {'E', 'F'}, {'G', 'H'}, {'I', 'J'}, {'K', 'L'}})
            mescla(m, de, l, ate, l);
    }
    escreve(m, 'B', r, S("BASE PARA CALCULO"));
    const char *base[] = {"PESO", "QTDE.", "ARMAZENAGEM (%)", "TRANSPORTE", "ACORDOS"};
    const char *tributos[] = {"II (%)", "IPI (%)", "PIS (%)", "COFINS (%)", "ICMS (%)"};
    for (int c = 0; c < 5; ++c) {
        escreve(m, char('C' + 2 * c), r, S(base[c]));
        escreve(m, char('C' + 2 * c), r + 2, S(tributos[c]));
    }
    return r + 3;
}

// Template 2, the older layout of a whole single-addition estimate: the header area a row
// lower, one addition and the worksheet's value table.
SheetModel ModeloUnica()
{
    SheetModel m = Cabecalho(1, S("DOLAR DOS ESTADOS UNIDOS (220)"));
    // The block ends at row 19 + 3 + 7 = 26; the value table starts at 33 and, being 25 rows high,
    // ends at 57, the last row framed below.
    const int fim = BlocoAdicao(m, 19, S("ADIÇÃO 001"), 3);
    m.setFormat(Range::fromNames(S("B19"), celula('L', fim)), Moldura());
    TabelaValores(m, 33, {}, S("TOTAL DA PLANILHA"));
    m.setFormat(Range::fromNames(S("B33"), S("L57")), Moldura());
    return m;
}

} // namespace

ExcelTools::ExcelTools() = default;

ExcelTools::~ExcelTools() = default;

SheetModel ExcelTools::Modelo(const QString &nome)
{
    if (nome == QLatin1String("dvk1"))
        return Cabecalho(0, S("MOEDA 220"));
    if (nome == QLatin1String("dvk2"))
        return ModeloUnica();
    throw TecError(QStringLiteral("Modelo de planilha desconhecido: %1").arg(nome));
}

void ExcelTools::GravaModelos(const QString &pasta)
{
    // Each template is built and saved in turn, so when the second save throws, the first file has
    // already been written.
    for (const QString &nome : {S("dvk1"), S("dvk2")})
        Modelo(nome).save(QDir(pasta).filePath(nome + S(".dvt")));
}

void ExcelTools::AbreExcel(const QString &nome)
{
    // The template is built before the member is replaced: an unknown name throws and leaves a
    // sheet that was already open as it was.
    m_planilha = std::make_unique<SheetModel>(Modelo(nome));
}

const SheetModel &ExcelTools::Planilha() const
{
    if (!m_planilha)
        throw TecError(QStringLiteral("Nenhuma planilha aberta."));
    return *m_planilha;
}

bool ExcelTools::Db2Excel(const QString &texto, int linha, int coluna)
{
    if (!m_planilha)
        throw TecError(QStringLiteral("Nenhuma planilha aberta."));
    m_planilha->setText(linha, coluna, texto);
    return true;
}

void ExcelTools::Mescla(const QString &primeira, const QString &ultima)
{
    if (!m_planilha)
        throw TecError(QStringLiteral("Nenhuma planilha aberta."));
    m_planilha->merge(Range::fromNames(primeira, ultima));
}

void ExcelTools::ExcelLimpa(const QString &primeira, const QString &ultima)
{
    if (!m_planilha)
        throw TecError(QStringLiteral("Nenhuma planilha aberta."));
    const Range r = Range::fromNames(primeira, ultima);
    // Clearing removes formats too, so the borders must be set after it.
    m_planilha->clear(r);
    m_planilha->setBorders(r, Qt::black);
}

QString ExcelTools::FechaExcel(const QString &nome, QWidget *parent)
{
    // The sheet leaves the member before anything can fail or be cancelled. It is therefore
    // destroyed on every path out of here, and another export has to begin with AbreExcel.
    const std::unique_ptr<SheetModel> planilha = std::move(m_planilha);
    if (!planilha)
        throw TecError(QStringLiteral("Nenhuma planilha aberta."));
    QString arquivo = Dialogs::saveFileName(parent, QStringLiteral("Salvar planilha"),
                                            GetTecFolder() + nome + Extensao, Filtro);
    if (arquivo.isEmpty())
        return {};
    // Only a name without a suffix is completed: "ABC" becomes "ABC.xlsx", while a name that
    // already has a suffix stays as the dialog returned it.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += Extensao;
    planilha->save(arquivo);
    return arquivo;
}

void ExcelTools::ExcelQuadroGeral(int linha, int itens, const QString &moeda)
{
    if (!m_planilha)
        throw TecError(QStringLiteral("Nenhuma planilha aberta."));
    SheetModel &m = *m_planilha;
    if (!moeda.isEmpty())
        Db2Excel(S("MOEDA ") + moeda, 5, 12);
    int r = linha;
    // A single addition gets no totals table. With more, one band and the 25 rows of the table
    // take 26 rows, so additions that would start at row 15 start at 41.
    if (itens > 1) {
        Faixa(m, r);
        TabelaValores(m, r + 1, moeda, S("TOTAL DO ITEM"));
        r += 26;
    }
    // An addition's 38 rows are one band, 12 rows of BlocoAdicao with a description of 4 rows, and
    // 25 rows of values. That puts the table at r + 13, right below the block, and the next
    // addition at r + 38.
    for (int i = 1; i <= itens; ++i, r += 38) {
        Faixa(m, r);
        BlocoAdicao(m, r + 1, S("ADIÇÃO ") + Direita(S("000") + QString::number(i), 3), 4);
        TabelaValores(m, r + 13, moeda, S("TOTAL DO ITEM"));
    }
}

void ExcelTools::ExcelDebitos(int linha, int debitos, const QString &moeda)
{
    // This table has its own columns: description in B to D, then reais in E, dollars in F and the
    // other currency in G, without the paired columns of the value tables.
    Mescla(celula('B', linha), celula('G', linha));
    Db2Excel(S("OUTROS DÉBITOS"), linha, 2);
    Db2Excel(S("DESCRIÇÃO"), linha + 1, 2);
    Db2Excel(S("MOEDA 790"), linha + 1, 5);
    Db2Excel(S("MOEDA 220"), linha + 1, 6);
    if (!moeda.isEmpty())
        Db2Excel(S("MOEDA ") + moeda, linha + 1, 7);
    // The head row is merged a second time here; the sheet keeps it once.
    for (int r = linha + 1; r <= linha + 1 + debitos; ++r)
        Mescla(celula('B', r), celula('D', r));
    // The total follows the title, the heads and the debits: with linha 56 and 2 debits the rows
    // are 58 and 59 and the total is in 60.
    const int total = linha + debitos + 2;
    Mescla(celula('B', total), celula('D', total));
    Db2Excel(S("TOTAL DE DÉBITOS"), total, 2);
}
