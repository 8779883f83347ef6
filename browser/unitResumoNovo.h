#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class FormResumoNovo;
}
class Connection;
class DatasetModel;
class MemoryDataset;
class SqlDataset;
class Tdm1;

// The currency summary: the currencies of the user's list (all of them when it is empty) with
// their rates on the three latest rate dates side by side; or, as a list, the rates of the
// period in force like the rate browser's.
class TFormResumoNovo : public QDialog
{
    Q_OBJECT
public:
    // Fills the currency lists and shows the summary. Errors of the database are shown.
    explicit TFormResumoNovo(Tdm1 &dm, QWidget *parent = nullptr);
    ~TFormResumoNovo() override;

    // The three latest distinct rate dates, latest first; when there are fewer, the oldest
    // found stands for the missing ones; invalid dates when there is none. Throws TecError.
    static std::array<QDate, 3> GetData(Connection &db);

    // Each throws TecError.
    void SelecionaResumo();
    int AtualizarGridMoeda();
    int selecionaMoeda();
    int SQLBusca(const QString &codigo, const QDate &inicio, const QDate &fim);
    void LoadComboMoedas();
    QDate GetLastDate();
    // The start of the rate period around a day and its end, else of the latest period before
    // it; invalid when there is none.
    QDate getDtIni(const QDate &data);
    QDate getDtFim(const QDate &data);

    MemoryDataset &ClientDataSet1() { return *m_ClientDataSet1; }
    SqlDataset &qMoeda() { return *m_qMoeda; }
    // Which view shows: the summary (true) or the list.
    bool MostraResumo() const;
    QString Cabecalho() const;

public slots:
    void btnCadastroClick();
    void btnExcluirClick();
    void btnImprimirClick();
    void btnEmailClick();
    void btnAjudaClick();
    void btnParidadesClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PreencheClientDataSet(const QDate &antiga, const QDate &meio, const QDate &recente);
    void ImprimeResumo();
    void ImprimeMoedas();
    void atualizaExcluir();
    void reconstroi();

    std::unique_ptr<Ui::FormResumoNovo> ui;
    Tdm1 &m_dm;
    std::unique_ptr<MemoryDataset> m_ClientDataSet1;
    std::unique_ptr<SqlDataset> m_qMoeda;
    DatasetModel *m_modelResumo = nullptr; // owned by the window
    DatasetModel *m_modelMoeda = nullptr;  // owned by the window
    QStringList m_datas;                   // titles of Data1, Data2, Data3
};
