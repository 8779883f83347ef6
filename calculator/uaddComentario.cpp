/*
 * Shows the stored comment for editing and hands back the memo's text as it stands once the user
 * confirms or cancels through the two buttons.
 */
#include "calculator/uaddComentario.h"

#include "calculator/Controles.h"
#include "calculator/Dravik.h"
#include "ui_uaddComentario.h"

TfrmAddComentario::TfrmAddComentario(const QString &comentario, int limiteBytes, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAddComentario>())
{
    ui->setupUi(this);
    BordaFixa(this);
    // A negative allowance counts as 0, leaving no room for a comment.
    Controles::limitaBytes(ui->Memo2, std::max(limiteBytes, 0));
    ui->Memo2->setPlainText(comentario);
    connect(ui->btnConfirmar, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmAddComentario::~TfrmAddComentario() = default;

QString TfrmAddComentario::Comentario() const
{
    return ui->Memo2->toPlainText();
}
