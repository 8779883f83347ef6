#pragma once

#include <QDialog>
#include <memory>
#include <optional>

class DatasetModel;
class SqlDataset;
class TdmCalculo;
namespace Ui {
class TfrmBusPosicao;
}

// The tariff search of the addition forms: the whole tariff in a grid, a search through the
// descriptions, a jump to a typed position. The chosen line's position, II and IPI rates,
// description and NVE mark go back to the caller, which fills its addition from them.
class TfrmBusPosicao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBusPosicao(TdmCalculo &dm, QWidget *parent = nullptr);
    ~TfrmBusPosicao() override;

    struct Escolha
    {
        int c = 0;
        QString posicao;
        double ii = 0;
        double ipi = 0;
        QString descricao;
        bool nve = false;         // the line has NVE attributes
        bool duploClique = false; // chosen with a double click (else Enter)
    };
    const std::optional<Escolha> &Escolhida() const { return m_escolha; }

    // The position box's rule: digits make "dddd.dd.dd", the dots put in by themselves; a
    // Backspace takes the last character, and the dot before it when it is left at the end.
    static QString DigitaPosicao(const QString &texto, QChar tecla, bool apaga);

public slots:
    void INICIAClick();
    void edtBuscaChange();
    void MaskEdit1Change();
    void frmfrmDblClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edtBuscaKeyPress();
    void vaiParaOcorrencia();
    void escolhe(bool duploClique);

    std::unique_ptr<Ui::TfrmBusPosicao> ui;
    TdmCalculo &m_dm;
    DatasetModel *m_modelo = nullptr;
    std::unique_ptr<SqlDataset> m_ocorrencias; // the description search's matches
    std::optional<Escolha> m_escolha;
};
