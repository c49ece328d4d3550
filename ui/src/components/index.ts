export { ActionButton } from './ActionButton';
export { AddButton } from './AddButton';
export { Avatar, initialOf } from './Avatar';
export { Chip } from './Chip';
export { type Chunk, chunk } from './chunk';
export { useChunk } from './useChunk';
export { DateField } from './DateField';
export { type DayReading, daysInMonth, readDay } from './dayText';
export { useOnce } from './useOnce';
export { useFollowScroll } from './useFollowScroll';
export { DeleteGlyph } from './DeleteGlyph';
export { offerDownload } from './download';
export { Dialog, type DialogFailure } from './Dialog';
export { EmptyText } from './EmptyText';
export { keepTabInside, useFocusReturn } from './focusReturn';
export {
  ContactName,
  Field,
  FieldRow,
  Input,
  SearchInput,
  Select,
  TextArea,
  contactChoiceLabel,
  distinguishing,
  useForm,
} from './Field';
export { type Anchor, popupPlace } from './popupPlace';
export { Glyph, GLYPHS, type GlyphName } from './icons';
export { ListCard } from './ListCard';
export { ListRegion, PageFrame, PageHeader } from './PageFrame';
export { UNKNOWN_NAME, shownDate } from './shownText';
