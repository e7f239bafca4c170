#include "engine/model/mdldraw.h"

namespace {

int s_impostorHolds;
int s_fullDetailHolds;

}  // namespace

void ModelDisableImpostors(bool hold) {
    s_impostorHolds += hold ? 1 : -1;
}

void ModelForceFullDetail(bool hold) {
    s_fullDetailHolds += hold ? 1 : -1;
}

int ModelGetImpostorHolds() {
    return s_impostorHolds;
}

int ModelGetFullDetailHolds() {
    return s_fullDetailHolds;
}
