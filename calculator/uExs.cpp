/*
 * Lets the user choose one row of the caller's dataset in a painted grid. DatasetModel feeds the
 * table, and Pintura restyles each cell from fields of the same row, asking the caller's function
 * for the convergence rate. Moving through the grid passes the current row on to the model, and
 * escolhe fixes the final row and how it was chosen before accepting. The dataset is held by
 * reference and has to outlive the dialog.
 */
#include "calculator/uExs.h"

#include "browser/GradeTEC.h"
#include "calculator/Dravik.h"

#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uExs.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace dravik {

namespace {

// Positions in the column list the constructor gives to setColumns; reordering that list means
// changing these too.
constexpr int kColunaII = 1;
constexpr int kColunaTipo = 5;

// Rows in the font and colour of their kind; the II column shows the convergence rate of a
// line that follows one.
class Pintura : public QStyledItemDelegate
{
public:
    Pintura(const SqlDataset &linhas, TfrmExs::Convergencia convergencia, QObject *parent)
        : QStyledItemDelegate(parent), m_linhas(linhas), m_convergencia(std::move(convergencia))
    {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills in the model's text and the grid's style first; everything below
        // overrides parts of that.
        QStyledItemDelegate::initStyleOption(option, index);
        const int linha = index.row();
        const int tipo =
            m_linhas.valueAt(linha, m_linhas.fieldIndex(QStringLiteral("Tipo"))).toInt();
        // Starts from the grid's own text colour, so a kind that FonteDoTipo leaves alone keeps
        // it.
        QColor cor = option->palette.color(QPalette::Text);
        TfrmExs::FonteDoTipo(tipo, option->font, cor);
        option->palette.setColor(QPalette::Text, cor);
        // The current row keeps a yellow background when the grid does not highlight it.
        option->palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::yellow);
        option->palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        // Comes after FonteDoTipo, which may set a regular weight for the whole row.
        if (index.column() == kColunaTipo)
            option->font.setBold(true);
        if (index.column() == kColunaII) {
            option->displayAlignment = Qt::AlignCenter;
            const QString conv =
                m_linhas.valueAt(linha, m_linhas.fieldIndex(QStringLiteral("Conv"))).toString();
            if (!conv.trimmed().isEmpty() && m_convergencia) {
                try {
                    // There are three outcomes: no value keeps the line's own II text, a blank
                    // value shows OBSEX, and anything else is shown trimmed. The function is
                    // called whenever the cell is painted or measured, so it should be quick.
                    if (const auto valor = m_convergencia(conv)) {
                        const QString v = valor->trimmed();
                        option->text =
                            v.isEmpty()
                                ? m_linhas
                                      .valueAt(linha, m_linhas.fieldIndex(QStringLiteral("OBSEX")))
                                      .toString()
                                : v;
                    }
                } catch (...) {
                    // The exception is stopped here because it must not travel through Qt's
                    // painting code.
                    option->text.clear(); // a rate that cannot be read leaves the cell empty
                }
            }
        }
        // The column after II, which is IPI, is centred as well.
        if (index.column() == kColunaII + 1)
            option->displayAlignment = Qt::AlignCenter;
    }

private:
    const SqlDataset &m_linhas;
    TfrmExs::Convergencia m_convergencia;
};

} // namespace

TfrmExs::TfrmExs(SqlDataset &linhas, Convergencia convergencia, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmExs>()), m_linhas(linhas)
{
    ui->setupUi(this);
    BordaFixa(this);
    m_modelo = new DatasetModel(&linhas, this);
    m_modelo->setColumns({QStringLiteral("Descricao"), QStringLiteral("II"), QStringLiteral("IPI"),
                          QStringLiteral("PIS"), QStringLiteral("CONFINS"),
                          QStringLiteral("_TipoEx")},
                         {QStringLiteral("DESCRIÇÃO"), QStringLiteral("II"), QStringLiteral("IPI"),
                          QStringLiteral("PIS"), QStringLiteral("COFINS"), QStringLiteral("TIPO")});
    QTableView *grade = ui->frmfrm;
    grade->setModel(m_modelo);
    grade->verticalHeader()->hide();
    grade->verticalHeader()->setDefaultSectionSize(20);
    grade->setColumnWidth(0, 380);
    for (int c = 1; c < 5; ++c)
        grade->setColumnWidth(c, 60);
    grade->horizontalHeader()->setStretchLastSection(true);
    // A view does not own its delegate, so the grid is given as parent to delete it.
    grade->setItemDelegate(new Pintura(linhas, std::move(convergencia), grade));
    // Record numbers start at 1 and grid rows at 0: record 3 selects row 2, and record 0 falls
    // back to the first row.
    grade->setCurrentIndex(m_modelo->index(std::max(linhas.recNo() - 1, 0), 0));
    // The selection model belongs to the model set above, so this connection has to come after
    // setModel. Being made after the first selection, it reacts only to later moves.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    m_modelo->setCurrentRow(atual.row());
            });
    connect(grade, &QAbstractItemView::doubleClicked, this, &TfrmExs::frmfrmDblClick);
    grade->installEventFilter(this);
}

TfrmExs::~TfrmExs() = default;

void TfrmExs::SetPosicao(const QString &posicao)
{
    ui->lbPos->setText(posicao);
}

void TfrmExs::FonteDoTipo(int tipo, QFont &fonte, QColor &cor)
{
    FonteDaEscolha(tipo, 5, fonte, cor);
}

void TfrmExs::frmfrmDblClick()
{
    escolhe(Escolha::DuploClique);
}

bool TfrmExs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->frmfrm && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            escolhe(Escolha::Enter);
            // Consuming the key keeps Enter from going on to the table or the dialog's default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmExs::escolhe(Escolha como)
{
    const QModelIndex atual = ui->frmfrm->currentIndex();
    // With no current row, as in an empty grid, the dialog stays open and the choice remains
    // Nenhuma.
    if (!atual.isValid())
        return;
    // Puts the dataset on the chosen row before the dialog closes, since the caller reads the
    // choice from there: grid row 2 becomes record 3.
    m_linhas.setRecNo(atual.row() + 1);
    m_escolha = como;
    accept();
}

} // namespace dravik
