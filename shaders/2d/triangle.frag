// A triangle zone in one pass, with no texture: apex at the middle of the top edge, base along
// the bottom. It draws what the zone's layered pictures drew, each pixel as they composed it:
// the translucency outline under the fill, the fill at its own opacity, the manual band over
// it and the manual checkers (black 8 × 8 squares at the top left and bottom right of every
// 16 × 16, at their opacity) on top. An outline of thickness t takes a pixel of the triangle
// whose (2 t + 1)² square of pixel centres reaches outside the triangle or the item, as the
// outline effect over the triangle's layer did; the triangle being convex, the four corners of
// the square tell. Colours come in premultiplied and leave premultiplied.
#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 fillColor;
    float fillOpacity;
    float outlineThickness;
    vec4 outlineColor;
    float borderThickness;
    vec4 borderColor;
    float checkersOpacity;
    vec2 size;
} vars;

bool inside(vec2 p)
{
    float w = vars.size.x;
    float h = vars.size.y;
    if (p.x < 0.0 || p.y < 0.0 || p.x > w || p.y > h)
        return false;
    // Half the base's width at this height, about the middle.
    float halfWidth = 0.5 * w * p.y / h;
    return abs(p.x - 0.5 * w) < halfWidth;
}

bool outlined(vec2 p, float t)
{
    if (t <= 0.0)
        return false;
    return !(inside(p + vec2(-t, -t)) && inside(p + vec2(t, -t)) && inside(p + vec2(-t, t))
             && inside(p + vec2(t, t)));
}

void main()
{
    vec2 p = qt_TexCoord0 * vars.size;
    if (!inside(p)) {
        fragColor = vec4(0.0);
        return;
    }
    // The picture so far as colour plus the share of the ground still showing through.
    vec3 colour = vec3(0.0);
    float through = 1.0;
    if (outlined(p, vars.outlineThickness)) {
        colour = vars.outlineColor.rgb;
        through = 0.0;
    }
    float a = clamp(vars.fillOpacity, 0.0, 1.0);
    colour = vars.fillColor.rgb * a + colour * (1.0 - a);
    through *= 1.0 - a;
    if (outlined(p, vars.borderThickness)) {
        colour = vars.borderColor.rgb;
        through = 0.0;
    }
    vec2 cell = mod(floor(p), 16.0);
    if (vars.checkersOpacity > 0.0 && ((cell.x < 8.0) == (cell.y < 8.0))) {
        colour *= 1.0 - vars.checkersOpacity;
        through *= 1.0 - vars.checkersOpacity;
    }
    fragColor = vec4(colour, 1.0 - through) * vars.qt_Opacity;
}
