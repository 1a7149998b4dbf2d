/*
 * Both ways of opening the audience display do nothing with the template ID they are given.
 */
#include "uShowModel.h"

void ShowFaceModelSmall(int) {}
void ShowFaceModelScreen2(int) {}
