#pragma once

#include "browser/BuscaIndice.h"

#include <QDialog>
#include <memory>

namespace Ui {
class FrmBuscaIdx;
}
class ModeloIndice;
class Tdm1;

// The index search: a word or the start of a position looked up in the index of terms and in
// the tariff at once; a double click takes the main window to the line. One window serves the
// whole run, keeping its boxes and its result between uses.
class TFrmBuscaIdx : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBuscaIdx(Tdm1 &dm, QWidget *parent = nullptr);
    ~TFrmBuscaIdx() override;

    // Puts a text into the description box and searches it.
    void Pesquisa(const QString &texto);
    // Runs a search from the boxes; without hits it tries every occurrence of the words, then
    // tells the user.
    void Localizar();
    // One complete search into the result list.
    void RealizarBusca();
    // Empties both boxes and the count; no result stands until the next search.
    void Limpar();
    // Writes the boxes and the fallback state into section INDICE of the settings.
    void SalvaPesquisa();

    const BuscaIndice::Lista &Resultado() const { return m_lista; }
    // Whether a search result stands (a double click acts only then).
    bool ResultadoAtivo() const { return m_resultado; }

public slots:
    // Takes the main window to the line and closes the search.
    void DBGrid1DblClick();
    void btnImprimirClick();
    void btnEmailClick();
    void btnAjudaClick();
    void CheckBox2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void inteiraChange();
    void Edit2Change();
    void posicaoKeyPress(QChar tecla);
    void imprime(bool email);
    void avisaNaoEncontrada();
    void mostraGrade(bool grade);
    bool protegido(const std::function<void()> &acao);

    std::unique_ptr<Ui::FrmBuscaIdx> ui;
    Tdm1 &m_dm;
    BuscaIndice::Lista m_lista;
    ModeloIndice *m_modelo = nullptr; // owned by the window
    bool m_resultado = false;
    bool m_buscando = false;
    bool m_semBusca = false; // the fallback state changes without a search
};
