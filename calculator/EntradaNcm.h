#pragma once

#include "calculator/GradeTributos.h"
#include "calculator/uBusPosicao.h"

#include <QObject>
#include <QString>

class CampoValor;
class Dataset;
class QLabel;
class QLineEdit;
class TdmCalculo;
class QPlainTextEdit;
class SqlDataset;
class QWidget;

// The NCM lookup of the addition forms (the single-addition window and the addition entry
// form): the tariff lines of a code, and what the chosen line puts into the addition's row and
// the form: description, unit, NVE and administrative-treatment marks, and the tax grid.
namespace EntradaNcm {

// The code box of an addition form (the masked "9999.99.99" box) and its changed mark. Every
// change of the code, typed or set by the program, sets the mark; the form clears it once the
// code is looked up, and after loading a stored one. Leaving a code that is not marked does not
// look it up again, so the rates and types the user chose since, and their colours, stand.
class CaixaNcm : public QObject
{
public:
    explicit CaixaNcm(QLineEdit *caixa);

    bool alterado() const { return m_alterado; }
    void consultado() { m_alterado = false; }

private:
    bool m_alterado = false;
};

// The form's tariff query: the lines of one position (kind 50 left out), with their Ex name.
void Prepara(SqlDataset &qTec);
// Runs it for `ncm`, which reaches the server as a bound value.
void Consulta(SqlDataset &qTec, const QString &ncm);

struct Campos
{
    QPlainTextEdit *descricao; // Memo2
    QLabel *unidade;
    QLabel *nve;
    QLabel *secex;
    CampoValor *quantidade;
    GradeTributos *tributos;
};
// Fills the item row (not posted) and the form from line `c` of the query, which the query is
// left on. Unit and NVE come from the position's item line (kind 3), else its sub-heading
// (kind 2); without either they stay as they were.
void Preenche(SqlDataset &qTec, qint64 c, const QString &ncm, Dataset &item, const Campos &campos,
              const GradeTributos::Convergencia &convergencia);

// "Pesquisar NCM": the tariff search with the code box emptied; the chosen line's position goes
// into the box (which runs its change handling). Nothing when the user closed the search.
std::optional<TfrmBusPosicao::Escolha> Pesquisa(TdmCalculo &dm, QWidget *janela, QLineEdit *ncm);

// The line chosen in the tariff search, before the lookup runs on it: its II and IPI rates
// shown, its description and NVE mark stored in the item row (not posted).
struct Busca
{
    QString descricao;
    bool nve = false;
    double ii = 0;
    double ipi = 0;
};
void AplicaBusca(const Busca &busca, Dataset &item, QPlainTextEdit *descricao,
                 GradeTributos &tributos);

// "Adicionar Descrição": the comment that follows the tariff description (TEXTO = DESCRICAO +
// COMENTARIO), asked in the comment dialog and stored in the item row (not posted).
void Comenta(QWidget *janela, Dataset &item, QPlainTextEdit *descricao);

} // namespace EntradaNcm
