#include "calculator/reports/ExcelTools.h"

#include "calculator/Tools.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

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

// Template 1: the header area of rows 1 to 14 over columns B to L, column A hidden.
SheetModel ModeloEstimativa()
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

    sheet::CellFormat cabecalho;
    cabecalho.fontName = S("Arial");
    cabecalho.fontSize = 8;
    cabecalho.borderColor = Qt::black;
    cabecalho.text = true;
    cabecalho.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    cabecalho.wrap = true;
    m.setFormat(Range::fromNames(S("B1"), S("L14")), cabecalho);

    const auto rotulo = [&m](const char *nome, const char *texto) {
        const Range r = Range::fromNames(S(nome), S(nome));
        m.setText(r.firstRow, r.firstColumn, S(texto));
    };
    const auto mescla = [&m](const char *primeira, const char *ultima, const char *texto = "") {
        const Range r = Range::fromNames(S(primeira), S(ultima));
        m.merge(r);
        m.setText(r.firstRow, r.firstColumn, S(texto));
    };
    rotulo("B1", "CLIENTE : ");
    mescla("C1", "L1");
    rotulo("B2", "USUARIO : ");
    mescla("C2", "I2");
    rotulo("J2", "DATA : ");
    mescla("K2", "L2");
    mescla("B3", "L3");
    mescla("B4", "F4", "COTAÇÕES");
    mescla("G4", "G14");
    mescla("H4", "L4", "OUTROS DÉBITOS");
    mescla("B5", "D5", "DATA");
    mescla("E5", "F5");
    mescla("H5", "I5", "DESCRIÇÃO");
    rotulo("J5", "MOEDA 790");
    rotulo("K5", "MOEDA 220");
    mescla("B6", "D6", "MOEDA 220");
    mescla("B7", "D7");
    mescla("B8", "F8");
    mescla("B9", "F9", "OUTRAS INFORMAÇÕES");
    const char *esquerda[][2] = {{"10", "PESO TOTAL"},
                                 {"11", "QUANTIDADE DE ADIÇÕES"},
                                 {"12", "MOEDA CORRENTE"},
                                 {"13", "CÁLCULO DO SEGURO"},
                                 {"14", "IMPOSTOS CALCULADOS SOBRE"}};
    for (const auto &[linha, texto] : esquerda)
        mescla(qPrintable(S("B") + S(linha)), qPrintable(S("D") + S(linha)), texto);
    for (int linha = 5; linha <= 14; ++linha) {
        if (linha != 8 && linha != 9)
            mescla(qPrintable(QStringLiteral("E%1").arg(linha)),
                   qPrintable(QStringLiteral("F%1").arg(linha)));
        if (linha >= 6)
            mescla(qPrintable(QStringLiteral("H%1").arg(linha)),
                   qPrintable(QStringLiteral("I%1").arg(linha)));
    }
    rotulo("H14", "TOTAL DE DÉBITOS");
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
                                      "OUTROS DEBITOS",
                                      "TOTAL DO ITEM"};

QString celula(char coluna, int linha)
{
    return QChar::fromLatin1(coluna) + QString::number(linha);
}

} // namespace

ExcelTools::ExcelTools() = default;

ExcelTools::~ExcelTools() = default;

SheetModel ExcelTools::Modelo(const QString &nome)
{
    if (nome == QLatin1String("dvk1"))
        return ModeloEstimativa();
    throw TecError(QStringLiteral("Modelo de planilha desconhecido: %1").arg(nome));
}

void ExcelTools::AbreExcel(const QString &nome)
{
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
    m_planilha->clear(r);
    m_planilha->setBorders(r, Qt::black);
}

QString ExcelTools::FechaExcel(const QString &nome, QWidget *parent)
{
    const std::unique_ptr<SheetModel> planilha = std::move(m_planilha);
    if (!planilha)
        throw TecError(QStringLiteral("Nenhuma planilha aberta."));
    QString arquivo = Dialogs::saveFileName(parent, QStringLiteral("Salvar planilha"),
                                            GetTecFolder() + nome + Extensao, Filtro);
    if (arquivo.isEmpty())
        return {};
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += Extensao;
    planilha->save(arquivo);
    return arquivo;
}

void ExcelTools::ExcelQuadroGeral(int linha, int itens, const QString &moeda)
{
    const QString terceira = moeda.isEmpty() ? S("(%) DO TOTAL") : S("MOEDA ") + moeda;
    const QString quarta = moeda.isEmpty() ? QString() : S("(%) DO TOTAL");
    if (!moeda.isEmpty())
        Db2Excel(S("MOEDA ") + moeda, 5, 12);

    // A row of the value tables: B:D, E:F, G:H, I:J and K:L.
    const auto colunasValores = [this](int r) {
        for (const auto &[de, ate] :
             {std::pair{'B', 'D'}, {'E', 'F'}, {'G', 'H'}, {'I', 'J'}, {'K', 'L'}})
            Mescla(celula(de, r), celula(ate, r));
    };
    const auto cabecas = [&](int r) {
        colunasValores(r);
        Db2Excel(S("DESCRIÇÃO"), r, 2);
        Db2Excel(S("MOEDA 790"), r, 5);
        Db2Excel(S("MOEDA 220"), r, 7);
        Db2Excel(terceira, r, 9);
        Db2Excel(quarta, r, 11);
    };
    const auto valores = [&](int primeira) {
        for (int i = 0; i < 23; ++i) {
            colunasValores(primeira + i);
            Db2Excel(S(RotulosValores[i]), primeira + i, 2);
        }
    };
    const auto faixa = [this](int r) { Mescla(celula('B', r), celula('L', r)); };

    int r = linha;
    if (itens > 1) {
        faixa(r);
        faixa(r + 1);
        Db2Excel(S("QUADRO  GERAL DE VALORES"), r + 1, 2);
        cabecas(r + 2);
        valores(r + 3);
        r += 26;
    }
    for (int i = 1; i <= itens; ++i, r += 38) {
        faixa(r);
        faixa(r + 1);
        Db2Excel(S("ADIÇÃO ") + Direita(S("000") + QString::number(i), 3), r + 1, 2);
        Mescla(celula('C', r + 2), celula('L', r + 2));
        Db2Excel(S("NCM / SH"), r + 2, 2);
        Db2Excel(S("DESCRIÇÃO"), r + 2, 3);
        Mescla(celula('B', r + 3), celula('B', r + 6));
        Mescla(celula('C', r + 3), celula('L', r + 6));

        Mescla(celula('B', r + 7), celula('B', r + 8));
        for (int l : {r + 7, r + 8}) {
            Mescla(celula('H', l), celula('I', l));
            Mescla(celula('K', l), celula('L', l));
        }
        const char *tec[] = {"TEC",        "II (%)",   "IPI (%)",          "PIS (%)",
                             "COFINS (%)", "ICMS (%)", "UNIDADE DE MEDIDA"};
        for (int c = 0; c < 7; ++c)
            Db2Excel(S(tec[c]), r + 7, 2 + c);
        Db2Excel(S("NVE"), r + 7, 10);
        Db2Excel(S("TRAT. ADMINISTRAT"), r + 7, 11);

        Mescla(celula('B', r + 9), celula('B', r + 12));
        for (int l = r + 9; l <= r + 12; ++l) {
            for (const auto &[de, ate] :
                 {std::pair{'C', 'D'}, {'E', 'F'}, {'G', 'H'}, {'I', 'J'}, {'K', 'L'}})
                Mescla(celula(de, l), celula(ate, l));
        }
        Db2Excel(S("BASE PARA CALCULO"), r + 9, 2);
        const char *base[] = {"PESO", "QTDE.", "ARMAZENAGEM (%)", "TRANSPORTE", "ACORDOS"};
        const char *tributos[] = {"II (%)", "IPI (%)", "PIS (%)", "COFINS (%)", "ICMS (%)"};
        for (int c = 0; c < 5; ++c) {
            Db2Excel(S(base[c]), r + 9, 3 + 2 * c);
            Db2Excel(S(tributos[c]), r + 11, 3 + 2 * c);
        }

        faixa(r + 13);
        Db2Excel(S("QUADRO  GERAL DE VALORES"), r + 13, 2);
        cabecas(r + 14);
        valores(r + 15);
    }
}

void ExcelTools::ExcelDebitos(int linha, int debitos, const QString &moeda)
{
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
    const int total = linha + debitos + 2;
    Mescla(celula('B', total), celula('D', total));
    Db2Excel(S("TOTAL DE DÉBITOS"), total, 2);
}
