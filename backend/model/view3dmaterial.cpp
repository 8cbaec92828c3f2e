/*
 * Builds a material from a complete set of values, storing each argument as it is given.
 */
#include "model/view3dmaterial.h"

namespace Model {

// The defaults in the header do not apply here: an empty baseColor stays empty instead of becoming
// "#ffffffff". Neighbours of one type can be swapped without a compile error, such as
// indexOfRefraction with normalStrength or specularAmount with specularTint. Numbers are not
// range-checked, and the map names are not looked up.
View3DMaterial::View3DMaterial(const QString &name, const QString &baseColor, double roughness,
                               const QString &roughnessMap, CullMode cullMode, AlphaMode alphaMode,
                               double metalness, const QString &metalnessMap,
                               double indexOfRefraction, double normalStrength,
                               const QString &normalMap, double specularAmount, double specularTint,
                               const QString &specularMap, double clearcoatAmount,
                               const QString &clearcoatMap, double clearcoatRoughnessAmount,
                               double thicknessFactor, const QString &thicknessMap)
    : name(name)
    , baseColor(baseColor)
    , roughness(roughness)
    , roughnessMap(roughnessMap)
    , cullMode(cullMode)
    , alphaMode(alphaMode)
    , metalness(metalness)
    , metalnessMap(metalnessMap)
    , indexOfRefraction(indexOfRefraction)
    , normalStrength(normalStrength)
    , normalMap(normalMap)
    , specularAmount(specularAmount)
    , specularTint(specularTint)
    , specularMap(specularMap)
    , clearcoatAmount(clearcoatAmount)
    , clearcoatMap(clearcoatMap)
    , clearcoatRoughnessAmount(clearcoatRoughnessAmount)
    , thicknessFactor(thicknessFactor)
    , thicknessMap(thicknessMap)
{ }

} // namespace Model
