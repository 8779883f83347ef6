#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmInternacional;
}
class DatasetModel;
class SqlDataset;
class Tdm1;

// The tariff in English or in Spanish: its positions in a grid, found by code or by words of
// the description; a double click chooses a position for the main window; prints and mails a
// list of positions.
class TfrmInternacional : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInternacional(Tdm1 &dm, QWidget *parent = nullptr);
    ~TfrmInternacional() override;

    void SetTitulo(const QString &titulo);
    QString Titulo() const;
    // `tec_ingles` or `tec_espanhol`; another name is refused. Throws TecError.
    void SetTabela(const QString &tabela);
    QString Tabela() const { return m_tabela; }
    // Keeps the position and moves the grid to the first row starting with it.
    void SetPosicao(const QString &posicao);
    QString Posicao() const { return m_posicao; }
    void SetCodAjuda(int cod) { m_codAjuda = cod; }
    // 0 English, 1 Spanish.
    void SetIdioma(int tag) { m_tag = tag; }
    int Idioma() const { return m_tag; }

    // The grid's current position and description.
    QString PosicaoAtual() const;
    QString DescricaoAtual() const;
    // The rows found by the last description search (empty when none stands).
    int Ocorrencias() const;

public slots:
    void BuscaClick();
    void LimparClick();
    void DBGridPlus1DblClick();
    void btnImprimirClick();
    void btnEmailClick();
    void btnAjudaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fechaBusca();
    void buscaMoveu();
    void posicaoDigitada();
    void imprime(bool email);

    std::unique_ptr<Ui::frmInternacional> ui;
    Tdm1 &m_dm;
    std::unique_ptr<SqlDataset> m_qNCM;
    std::unique_ptr<SqlDataset> m_Qry1;
    DatasetModel *m_modelo = nullptr; // owned by the window
    QString m_tabela;
    QString m_posicao;
    int m_codAjuda = 85;
    int m_tag = 0;
};
