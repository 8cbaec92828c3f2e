// The three shadows of a Material card at elevation 3, as the style's box shadows lay them
// out, drawn by one item: each is the style's rectangular glow of radius 2 (offset down by
// `offset`, blurred over `blur`, grown by `grow` on every side), and they are laid over one
// another in this order. The item spans all three: `cardSize` in from its top left corner by
// (Left, Top) lies the card.
#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 cardSize;
};

const float Left = 14.0;
const float Top = 13.0;
const float InverseSpread = 0.95;
const float Spread = 0.025;

// The glow's coverage at `point` (in card coordinates) for one shadow.
float glow(vec2 point, float offset, float blur, float grow)
{
    float halfBlur = blur / 2.0;
    float cornerRadius = max(0.0, min(blur + 2.0, min(cardSize.x, cardSize.y) / 2.0 + grow + halfBlur));
    float margin = grow + halfBlur + cornerRadius;
    vec2 origin = vec2(-margin, offset - margin);
    vec2 size = cardSize + 2.0 * margin;
    vec2 position = (point - origin) / size;
    float relativeSizeX = (InverseSpread * InverseSpread * halfBlur + cornerRadius * 2.0) / size.x;
    float relativeSizeY = relativeSizeX * (size.x / size.y);
    float alpha = smoothstep(0.0, relativeSizeX, 0.5 - abs(0.5 - position.x))
            * smoothstep(0.0, relativeSizeY, 0.5 - abs(0.5 - position.y));
    float spread = clamp((alpha - Spread) / (1.0 - 2.0 * Spread), 0.0, 1.0);
    return spread * spread;
}

void main()
{
    vec2 size = cardSize + vec2(2.0 * Left, Top + 15.0);
    vec2 point = qt_TexCoord0 * size - vec2(Left, Top);
    float clear = (1.0 - 0.2 * glow(point, 1.0, 8.0, 0.0))
            * (1.0 - 0.14 * glow(point, 3.0, 4.0, 0.0))
            * (1.0 - 0.12 * glow(point, 3.0, 3.0, -2.0));
    fragColor = vec4(0.0, 0.0, 0.0, 1.0 - clear) * qt_Opacity;
}
