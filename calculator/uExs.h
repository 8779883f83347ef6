#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class DatasetModel;
class SqlDataset;

namespace dravik {

namespace Ui {
class TfrmExs;
}

// The chooser among the tariff lines of one position (the line itself and its Ex lines): the
// caller's rows, painted by their kind, the II column showing the current year's convergence
// rate where the line follows one. A double click or Enter chooses the current row, which stays
// the dataset's current row; Esc closes without a choice.
class TfrmExs : public QDialog
{
    Q_OBJECT
public:
    // The current year's convergence rate of a code, nothing when the code has no row.
    using Convergencia = std::function<std::optional<QString>(const QString &conv)>;
    TfrmExs(SqlDataset &linhas, Convergencia convergencia, QWidget *parent = nullptr);
    ~TfrmExs() override;

    void SetPosicao(const QString &posicao);

    enum class Escolha
    {
        Nenhuma,
        DuploClique,
        Enter
    };
    Escolha escolha() const { return m_escolha; }

    // The font and colour of a line by its kind: 0 bold red, 1 bold maroon, 2, 3 and 43 regular
    // black, 5 bold blue; any other kind keeps the grid's.
    static void FonteDoTipo(int tipo, QFont &fonte, QColor &cor);

public slots:
    void frmfrmDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void escolhe(Escolha como);

    std::unique_ptr<Ui::TfrmExs> ui;
    SqlDataset &m_linhas;
    DatasetModel *m_modelo = nullptr;
    Escolha m_escolha = Escolha::Nenhuma;
};

} // namespace dravik
