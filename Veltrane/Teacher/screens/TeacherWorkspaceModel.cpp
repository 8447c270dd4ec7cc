#include "Veltrane/Teacher/screens/TeacherWorkspaceModel.h"

TeacherWorkspaceModel::TeacherWorkspaceModel(QObject* parent) : SessionViewModel(parent) {}

QString TeacherWorkspaceModel::title() const { return QStringLiteral("Students & Lessons"); }
