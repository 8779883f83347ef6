/*
 * Lists several lines of one position and makes the picked one the current record of the caller's
 * dataset. The dataset is borrowed: the caller opens it, runs the dialog and, after acceptance,
 * reads the fields of the current record. A double click and Enter both end in Escolhe, and the
 * delegate styles each row by the kind in its last column.
 */
#include "browser/uExs.h"
#include "ui_uExs.h"

#include "browser/GradeTEC.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

// Rows in the font and colour of their kind; the kind column names the kind of Ex.
class CorDoTipo : public QStyledItemDelegate
{
public:
    explicit CorDoTipo(QObject *parent) : QStyledItemDelegate(parent) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills font, palette and text from the model, so it has to come before the
        // changes below.
        QStyledItemDelegate::initStyleOption(option, index);
        // Column 6 is tipo in the order given to setColumns; moving that column means changing
        // this index. An empty kind becomes 0.
        const int tipo = index.siblingAtColumn(6).data().toInt();
        QColor cor = option->palette.color(QPalette::Text);
        TfrmExs::FonteDoTipo(tipo, option->font, cor);
        option->palette.setColor(QPalette::Text, cor);
        if (index.column() == 6) {
            // Replaces only the drawn text; the model still holds the number.
            option->text = TipoEx(tipo);
            option->displayAlignment = Qt::AlignCenter;
        }
    }
};

} // namespace

TfrmExs::TfrmExs(SqlDataset &linhas, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmExs>()), m_linhas(linhas)
{
    ui->setupUi(this);
    // The position is read from the current record, so the dataset must be open and hold a row.
    linhas.first();
    ui->lbPosicao->setText(linhas.field(QStringLiteral("posicao")).asString());
    auto *model = new DatasetModel(&linhas, this); // owned by the window
    model->setColumns({QStringLiteral("descricao"), QStringLiteral("_iiGrade"),
                       QStringLiteral("ipi"), QStringLiteral("pis"), QStringLiteral("confins"),
                       QStringLiteral("gatt"), QStringLiteral("tipo")},
                      {QString::fromUtf8("DESCRIÇÃO"), QStringLiteral("II"), QStringLiteral("IPI"),
                       QStringLiteral("PIS"), QStringLiteral("CONFINS"), QStringLiteral("GATT"),
                       QStringLiteral("TIPO")});
    QTableView *grade = ui->DBGrid1;
    grade->setModel(model);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->setColumnWidth(0, 411);
    for (int i = 1; i < 6; ++i)
        grade->setColumnWidth(i, 48);
    grade->setColumnWidth(6, 62);
    // Enter can pick the first line without any move before it.
    grade->setCurrentIndex(model->index(0, 0));
    grade->setItemDelegate(new CorDoTipo(grade)); // owned by the grid
    grade->installEventFilter(this);
    connect(grade, &QAbstractItemView::doubleClicked, this, &TfrmExs::Escolhe);
}

TfrmExs::~TfrmExs() = default;

void TfrmExs::FonteDoTipo(int tipo, QFont &fonte, QColor &cor)
{
    FonteDaEscolha(tipo, 50, fonte, cor);
}

bool TfrmExs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Escolhe();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmExs::Escolhe()
{
    const QModelIndex atual = ui->DBGrid1->currentIndex();
    if (!atual.isValid()) {
        reject();
        return;
    }
    // Grid rows count from 0 and records from 1, so row 2 is record 3. Set before accept, since
    // the caller reads the record as soon as exec returns.
    m_linhas.setRecNo(atual.row() + 1);
    accept();
}
