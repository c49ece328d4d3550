export { AddButton } from './AddButton';
export { Avatar, initialOf } from './Avatar';
export { Chip } from './Chip';
export { type Chunk, chunk } from './chunk';
export { useChunk } from './useChunk';
export { DateField } from './DateField';
export { DeleteGlyph } from './DeleteGlyph';
export { offerDownload } from './download';
export { Dialog, type DialogFailure } from './Dialog';
export { EmptyText } from './EmptyText';
export {
  ContactName,
  ContactSelect,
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
export { Glyph, GLYPHS, type GlyphName } from './icons';
export { ListCard } from './ListCard';
export { ListRegion, PageFrame, PageHeader } from './PageFrame';
export { UNKNOWN_NAME, shownDate } from './shownText';
