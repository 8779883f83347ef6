#pragma once

#include "browser/JanelaTEC.h"

#include <memory>

namespace Ui {
class TVelmFormTEC01;
}
class ComandosTEC;
class Dataset;
class DatasetModel;
class MemoryDataset;
class Tdm1;
class TecError;

// The main window: the tariff grid over `dm1.QTEC`, the rate panels and note buttons of its
// current row, the lookup by code (`posicao`) and the description search (`Edit1`).
class TVelmFormTEC01 : public JanelaTEC
{
    Q_OBJECT
public:
    explicit TVelmFormTEC01(Tdm1 &dm, QWidget *parent = nullptr);
    ~TVelmFormTEC01() override;

    // The refresh of the panels, buttons and marks from the current row of QTEC.
    void AtualizaPaineis();

    // Goes to a position from another window: its chapter, then the exact line.
    void RelocalizarPosicao(const QString &position) override;

    // Runs a description search with the box's mode.
    void SelecionaLocal2(const QString &text);

    // The lines the description search found (fields c and cod), walked by the navigator.
    Dataset &QueryBuscaTEC();
    ComandosTEC &Comandos() const { return *m_comandos; }
    const QString &UltimaPosicao() const { return m_UltimaPosicao; }

    QTableView *DBGrid1() const override;
    QAbstractButton *btnFavoritos() const override;
    QFrame *Panel3() const override;
    QLabel *dou() const override;
    QLabel *Label4() const override;
    QAbstractButton *btnResumo() const override;
    QAbstractButton *btnMoedaDia() const override;

public slots:
    void posicaoKeyPress(QChar key);
    void posicaoKeyDown(int key);
    void posicaoColar(const QString &text);
    void posicaoEnter();
    void posicaoClick();
    void Teste1Click() override;
    void Edit1Enter();
    void btnBuscaClick();
    void QueryBuscaTECAfterScroll();
    // The notes behind a rate button, the treatment view and the agreements window.
    void ButtonNotaClick(QAbstractButton *botao);
    void ButtonDECEXClick();
    void ButtonALADIClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void montaGrade();
    void ligaBotoesDeNotas();
    void localizaDigitado();
    // The display scope for the typed text; false when the database cannot be reached (the
    // user told once, until it can again), the rows already read staying.
    bool recarregaDigitando(const QString &param);
    // One error policy for what the user triggers: cursor back, the message, and, when the
    // server is gone, the settings dialog for another try.
    void falhou(const TecError &error);
    void navega(void (*move)(Dataset &));

    std::unique_ptr<Ui::TVelmFormTEC01> ui;
    Tdm1 &m_dm;
    DatasetModel *m_model = nullptr; // owned by the window
    std::unique_ptr<MemoryDataset> m_QueryBuscaTEC;
    QString m_UltimaPosicao;
    bool m_RestaurandoPosicao = false;
    bool m_SemBancoAvisado = false;    // told that the database cannot be reached
    QString m_EscopoPendente;          // the scope typed while it could not be read
    ComandosTEC *m_comandos = nullptr; // the menus' and tool strip's commands, owned by the window
};

extern TVelmFormTEC01 *VelmFormTEC01;
