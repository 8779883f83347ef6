#pragma once

#include "calculator/calculo/Calculo.h"

#include <QList>
#include <QWidget>
#include <array>

class QLabel;

// The result grid the worksheet windows share: the value rows of the calculation (FOB ...
// "TOTAL PLANILHA") in reais ("790"), dollars ("220"), the other currency and percent of the
// total. Its cells carry the names the reports and exports read them by (lbMercadoria, lbFobUSD,
// lbFobME, lbPercFob, ...); the head of the other-currency column is `lbME`. Every caption and
// figure shows whole: where the grid is narrower than they need (large amounts in a window of
// fixed size), its font gets smaller.
class QuadroValores : public QWidget
{
    Q_OBJECT
public:
    explicit QuadroValores(QWidget *parent = nullptr);

    enum Coluna
    {
        BR,
        USD,
        ME,
        Percentual
    };
    // A cell of row `linha` (the order of calculo::Quadro::linhas); null for the base rows'
    // and the total's percentage.
    QLabel *celula(int linha, Coluna coluna) const;
    QLabel *cabecalhoMe() const { return m_lbME; }

    // The caption of the last row: "TOTAL PLANILHA" on the single-addition window.
    void setTituloTotal(const QString &titulo);

    // Shows a calculation: every cell R(value) with two decimals in the user's separators; the
    // other-currency column only when the worksheet has an other currency (`swift`), else
    // empty.
    void mostra(const calculo::Quadro &quadro, const QString &swift);
    // Resets every cell to "0,00" (the other-currency cells only with an other currency, empty
    // without), as after a change that makes the results stale.
    void limpa(const QString &swift);

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    // The width the captions and figures take in font `fonte`.
    int largura(const QFont &fonte) const;
    void ajustaFonte();

    std::array<std::array<QLabel *, 4>, 23> m_celulas{};
    QLabel *m_lbME = nullptr;
    QLabel *m_tituloTotal = nullptr;
    std::array<QList<QLabel *>, 5> m_colunas; // captions, then the four currencies' columns
    QFont m_fonte;                            // the font the grid has room for by design
};
