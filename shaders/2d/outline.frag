// Paints `color` along the inside edge of the opaque part of `source`: a pixel of the shape
// takes the colour when the (2 thickness + 1)² square around it holds transparency or reaches
// past the source's border, weighted by its own alpha and by the least alpha of the square.
// Colours come in premultiplied and leave premultiplied.
#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    int thickness;
    vec4 color;
    vec2 size;
} vars;

layout(binding = 1) uniform sampler2D source;

float minimumAlpha(vec2 p)
{
    float alpha = 1.0;
    for (int x = -vars.thickness; x <= vars.thickness; ++x) {
        for (int y = -vars.thickness; y <= vars.thickness; ++y) {
            // One step is one item pixel.
            vec2 offset = p + vec2(float(x), float(y)) / vars.size;
            alpha = min(alpha, texture(source, offset).a);
            if (alpha <= 0.0 || offset.x < 0.0 || offset.x > 1.0 || offset.y < 0.0
                || offset.y > 1.0)
                return 0.0;
        }
    }
    return alpha;
}

void main()
{
    if (vars.thickness <= 0) {
        fragColor = vec4(0.0);
        return;
    }
    vec4 pixel = texture(source, qt_TexCoord0);
    float minAlpha = minimumAlpha(qt_TexCoord0);
    vec4 result = vec4(0.0);
    if (pixel.a > 0.0 && minAlpha < 1.0)
        result = vars.color * pixel.a * clamp(1.0 - minAlpha, 0.0, 1.0);
    fragColor = result * vars.qt_Opacity;
}
