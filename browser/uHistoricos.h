#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <memory>

class DatasetModel;
class ImpressaoNotas;
class QModelIndex;
class SqlDataset;
class Tdm1;
namespace Ui {
class frmHistoricos;
}

// The text of the NCM code box after one key: digits get the dots of dddd.dd.dd, backspace
// takes a dot with the digit before it; other keys change nothing.
QString TeclaCodigoNCM(const QString &texto, QChar tecla);
// The tax of a former rate line: 0 "II", 1 "IPI", 2 "PIS", 3 "COFINS", 4 "GATT", else "".
QString TipoRetro(int tipo);

// The colour of a line of the position list: headings (up to 7 characters) blue, items black
// while in force (no end date) and red once ended.
QColor CorDaPosicao(const QString &posicao, bool encerrada);
// The Ex lines (kinds 30, 40, 41, 42 and 50) show no position of their own.
bool PosicaoOculta(int tipo);

// The rates that applied to each NCM position since 2002: the position list, the rate lines of
// a chosen description, and the notes of a rate line in the notes window.
class TfrmHistoricos : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHistoricos(Tdm1 &dm, QWidget *parent = nullptr);
    ~TfrmHistoricos() override;

    // "Alíquotas a partir de 01/01/2002 atualizada até o D.O.U de " + date + "."
    void SetTitulo(const QString &dataDou);
    SqlDataset &qNCM() { return *m_qNCM; }
    SqlDataset &qRetro() { return *m_qRetro; }

public slots:
    void edNCMKeyPress(QChar key);
    void DBGrid1DblClick();
    void btnVoltarClick();
    void btnObsClick();
    void btnImprimirClick();
    void btnEmailClick();
    void btnAjudaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void localiza();
    // Whether the current rate line has notes to show: a list of codes, of a tax with a note
    // table.
    bool temObservacoes() const;
    void atualizaBotaoObs();
    // The present rates of the chosen description while it is in force, none once ended.
    void aliquotasVigentes(bool vigente);
    // The main window goes to the position, loading the scope that holds it when need be.
    void mostraNaPrincipal(const QString &posicao);
    void mostraPagina(int pagina);
    QString tipoAtual() const;

    std::unique_ptr<Ui::frmHistoricos> ui;
    Tdm1 &m_dm;
    std::unique_ptr<SqlDataset> m_qNCM;
    std::unique_ptr<SqlDataset> m_qRetro;
    // Declared after the datasets they show: the grids lose their models before the rows go.
    std::unique_ptr<DatasetModel> m_modelNCM;
    std::unique_ptr<DatasetModel> m_modelRetro;
    std::unique_ptr<ImpressaoNotas> m_impressao;
    QString m_posicao, m_descricao, m_c, m_tec;
    QString m_ii, m_ipi, m_pis, m_cofins, m_gatt; // present rates of the chosen description
};

// Opens the history window modally with the tariff's D.O.U. date in its title line.
void AbrirHistorico(Tdm1 &dm, const QString &dataDou, QWidget *parent);
