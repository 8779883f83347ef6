#pragma once

#include <QDate>
#include <QDialog>
#include <QSet>
#include <memory>

namespace Ui {
class Moedas;
}
class DatasetModel;
class QTableView;
class SqlDataset;
class Tdm1;

// The rate browser: the rates of the currencies in a period, several rows selectable, with the
// search, the report, the document export and the parity converter. It opens on the rates of
// the period in force.
class TMoedas : public QDialog
{
    Q_OBJECT
public:
    explicit TMoedas(Tdm1 &dm, QWidget *parent = nullptr);
    ~TMoedas() override;

    // Keep Inicio <= Fim: a start after the end moves the end, an end before the start moves
    // the start.
    void Setinicio(const QDate &data);
    void SetFim(const QDate &data);
    QDate Inicio() const { return m_inicio; }
    QDate Fim() const { return m_fim; }

    // The rates of a period, of one currency or of all ("000"), and the heading. Throws TecError.
    void SQLBusca(const QString &codigo, const QDate &inicio, const QDate &fim);
    // What the window does once shown: the rates from the start of the period in force to
    // today. Throws TecError.
    void Abre();

    SqlDataset &qMoeda() { return *m_qMoeda; }
    QTableView *DBGrid1() const;
    // The heading over the grid.
    QString Periodo() const;
    // The rows selected in the grid (0-based rows of qMoeda).
    QSet<int> Selecionadas() const;

public slots:
    void PesquisaClick();
    void ImprimirClick();
    void EmailClick();
    void ExportarClick();
    void ParidadesClick();
    void AjudaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::Moedas> ui;
    Tdm1 &m_dm;
    std::unique_ptr<SqlDataset> m_qMoeda;
    DatasetModel *m_model = nullptr; // owned by the window
    QDate m_inicio;
    QDate m_fim;
    bool m_aberto = false;
};
