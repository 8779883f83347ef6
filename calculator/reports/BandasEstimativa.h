#pragma once

#include "calculator/reports/QuadrosEstimativa.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class Linha;
struct DadosEstimativa;
namespace report {
class Band;
struct Element;
class Report;
} // namespace report

// The layout the printed estimates share: A4 portrait, Arial, framed cells under grey heads.
// Builders add a block to a band at a height `top` (millimetres); their fillers set the texts
// before the band prints.
namespace BandasEstimativa {

inline constexpr qreal Largura = 190; // A4 less 10 mm on each side
extern const QString Titulo;          // "ESTIMATIVA DO CÁLCULO DA IMPORTAÇÃO"

// Settings of every estimate report: title, A4 portrait, margins.
void Prepara(report::Report &r);

// A framed cell showing a text, with an optional fill.
report::Element &Celula(report::Band &b, const QString &nome, const QRectF &r, const QString &texto,
                        qreal pontos = 8, bool negrito = false,
                        Qt::Alignment alinhamento = Qt::AlignLeft, const QColor &fundo = {});
// A grey bar across the page with a title.
void Faixa(report::Band &b, const QString &nome, qreal top, const QString &titulo);

// Page header of every page: logo, user, file, date, client, title and time of issue.
// `logoEsticado` fills the logo's frame with the picture instead of showing it at its size.
void CabecalhoPagina(report::Report &r, const DadosEstimativa &d, const QString &rotuloCliente,
                     bool logoEsticado);
// Page footer of every page: the installation's footer text.
void RodapePagina(report::Report &r, std::function<QString()> texto);

// The addition's number, NCM and description; the band grows with the description.
void Adicao(report::Band &b, const QString &rotuloAdicao, const QString &rotuloNcm);
void PreencheAdicao(report::Band &b, const QString &numero, const Linha &item);

// "INFORMAÇÕES DA TEC" and "INFORMAÇÕES UTILIZADAS NO CÁLCULO" of an addition.
qreal InformacoesTec(report::Band &b);
void PreencheInformacoesTec(report::Band &b, const DadosEstimativa &d, const Linha &item,
                            double armazenagem);

// "COTAÇÕES" and "OUTRAS INFORMAÇÕES"; the summary's box has the count of additions too.
qreal Cotacoes(report::Band &b, qreal top, bool comQuantidade);
void PreencheCotacoes(report::Band &b, const DadosEstimativa &d, bool linhaMe,
                      const QString &quantidade = {});

// "QUADRO GERAL DE VALORES": 23 rows with their captions; returns the height.
qreal Quadro(report::Band &b, qreal top, const QStringList &rotulos, const QString &swift);
void PreencheQuadro(report::Band &b, const QuadrosEstimativa::Tabela &tabela);
// The captions of the table's rows: `desp` for the other customs expenses, `total` for the
// last row.
QStringList RotulosQuadro(const QString &desp, const QString &total);

// The other debits: group header, one row per debit and the footer with the totals, over a
// row source of the debits (fields Descricao, ValorBR, ValorUSD, ValorME, Planilha).
void Debitos(report::Report &r, const DadosEstimativa &d, bool novaPagina,
             std::function<calculo::Valor()> totais);
// "COMENTÁRIOS SOBRE A PLANILHA" with the header's OBS; left out when there is none.
void Comentarios(report::Report &r, const DadosEstimativa &d);

} // namespace BandasEstimativa
