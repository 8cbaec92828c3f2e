// Cuts `source` to the pixels of `maskSource` whose alpha lies between the two thresholds (both
// included) and tints it: `colorization` 1 replaces each pixel's colour by its luminance times
// `colorizationColor`, so a white source becomes exactly that colour. Premultiplied in and out.
#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float maskThresholdMin;
    float maskThresholdMax;
    float colorization;
    vec4 colorizationColor;
} vars;

layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D maskSource;

void main()
{
    vec4 pixel = texture(source, qt_TexCoord0);
    float mask = texture(maskSource, qt_TexCoord0).a;
    float keep = mask >= vars.maskThresholdMin && mask <= vars.maskThresholdMax ? 1.0 : 0.0;
    // Luminance of the premultiplied colour: already weighted by the pixel's alpha.
    float luminance = dot(pixel.rgb, vec3(0.299, 0.587, 0.114));
    vec3 tinted = luminance * vars.colorizationColor.rgb;
    pixel.rgb = mix(pixel.rgb, tinted, clamp(vars.colorization, 0.0, 1.0));
    fragColor = pixel * keep * vars.qt_Opacity;
}
