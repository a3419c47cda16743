/*
 * Type 109, for example, gives model 108; zero stays kNoModel.
 */
#include "ModelCode.h"

#include "usbtree/DeviceTypes.h"

int ModelCodeOfProductId(WORD productId) {
    const int type = touchdev::TouchTypeOf(productId);
    return type ? type - 1 : kNoModel;
}
